// Operator sign-in and the sessions that follow it, kept in SESSAOOPER so that every instance
// over the database honours them.
#pragma once

#include <QString>
#include <optional>

#include "appserver/access/AccessOptions.h"
#include "appserver/sql/Sql.h"

namespace rqm::appserver {

class UsageLimits;

struct SignInOutcome {
  enum Kind { SignedIn, Refused, Limited };
  Kind kind = Refused;
  QString session;            // SignedIn: the token the caller sends from now on
  QString operatorCode;       // SignedIn
  int retryAfterSeconds = 0;  // Limited
  int delayMs = 0;            // Refused, Limited: how much later the answer should leave
  QString message;            // Refused, Limited: for the operator
};

class Sessions {
 public:
  Sessions(Sql& sql, const AccessOptions& options, qint64 nowSeconds)
      : sql_(sql), options_(options), now_(nowSeconds) {}

  // Checks the password against the operator's stored hash, within the failure limits of the
  // operator and of `callerAddress`. A refusal names the delay its answer is to be sent after.
  SignInOutcome signIn(const QString& operatorCode, const QString& password,
                       const QString& callerAddress);
  // The operator of a live session; marks it used. Empty when the token is unknown or the
  // session has been idle too long.
  std::optional<QString> operatorOf(const QString& token);
  void signOut(const QString& token);
  // Forgets ended sessions and old counters.
  void prune();

  // The stored form of a token: its BLAKE2b-256 hash in hexadecimal.
  static QString storedId(const QString& token);

 private:
  SignInOutcome refuse(SignInOutcome outcome) const;
  SignInOutcome limited(UsageLimits& limits, const QString& key) const;
  bool takePlace(UsageLimits& limits, const QString& key, int max) const;

  Sql& sql_;
  const AccessOptions& options_;
  qint64 now_;
};

}  // namespace rqm::appserver
