// How the server lets operators in: password hashing cost, sessions and the limits on sign-in
// and notices.
#pragma once

#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace rqm::appserver {

// The Argon2id cost of the hashes this server writes. The defaults are libsodium's
// "interactive" setting (2 passes over 64 MiB); only tests lower them, through this setting.
struct PasswordCost {
  std::uint64_t passes = 2;
  std::size_t memoryBytes = 64u * 1024 * 1024;
};

struct AccessOptions {
  PasswordCost passwordCost;
  int sessionIdleSeconds = 30 * 60;  // a session unused this long has ended
  // How long an instance trusts a session it checked in the database without reading it again;
  // a session ended elsewhere (signed out on another instance, a new password) stops working
  // here at most this much later. 0: every call reads the database.
  int sessionCacheSeconds = 5;
  // Every refused sign-in is answered this late, so guessing is slow even below the limits.
  int refusedSignInDelayMs = 1000;
  // Failed sign-ins counted in windows of this length, per operator and per caller address;
  // at the limit every sign-in of that operator or from that address is refused until the
  // window ends.
  int signInWindowSeconds = 15 * 60;
  int maxFailuresPerOperator = 5;
  int maxFailuresPerAddress = 20;
  // Sign-ins of one caller address, good or bad, per minute on one instance (0: no limit), with
  // as many at once; over it they are answered 429 before their body is read.
  int signInsPerMinutePerAddress = 60;
  int signInBurstPerAddress = 60;
  // The password checks (Argon2id, `passwordCost.memoryBytes` each) run on this many threads of
  // their own, with at most `signInQueue` sign-ins waiting; more are answered 503.
  int signInThreads = 4;
  int signInQueue = 256;
  // Notices (EnviaEmail) an operator may send per window.
  int noticesPerWindow = 20;
  int noticeWindowSeconds = 60 * 60;
  // How long the answer of a keyed confirm is kept for a repeat.
  int confirmKeyDays = 7;
  // Proxies (nginx) whose X-Real-IP header names the caller's address; others are not believed.
  QStringList trustedProxies;
};

}  // namespace rqm::appserver
