// The HTTP face of sign-in: POST /session signs an operator in, DELETE /session signs him out,
// and every call to the module is checked for a live session first.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "appserver/ServerOptions.h"
#include "appserver/access/AddressRate.h"
#include "appserver/sql/ThreadDatabase.h"

namespace rqm::appserver {

namespace rpc {
inline constexpr int kSessionRequired = -32010;  // no session, or it ended: sign in again
inline constexpr int kOperatorMismatch = -32011;
inline constexpr int kSignInRefused = -32012;
inline constexpr int kSignInLimited = -32013;
}  // namespace rpc

inline constexpr char kSessionHeader[] = "X-Rqm-Session";

class SessionEndpoint {
 public:
  struct Answer {
    int httpStatus = 200;
    QByteArray body;
    int retryAfterSeconds = 0;  // for a Retry-After header; 0: none
    int delayMs = 0;            // send the answer this much later
  };

  SessionEndpoint(const ServerOptions& options, ThreadDatabase& database)
      : options_(options),
        database_(database),
        signInRate_(options.access.signInsPerMinutePerAddress,
                    options.access.signInBurstPerAddress) {}

  // Whether `callerAddress` may sign in now (every sign-in counts, good or bad); when not, the
  // answer to give at once.
  std::optional<Answer> signInRefusedEarly(const QString& callerAddress);

  // Body {"operator": "...", "password": "..."}.
  Answer signIn(const QByteArray& body, const QString& callerAddress);
  Answer signOut(const QString& token);
  struct Caller {
    bool admitted = false;
    QString operatorCode;  // admitted: the session's operator
    int httpStatus = 401;  // refused: the answer's status, JSON-RPC code and message
    int rpcCode = 0;
    QString message;
  };
  // Whose call this is. `operatorHeader` (may be empty) must name the session's operator.
  Caller authenticate(const QString& token, const QString& operatorHeader);

  // The caller's address: the peer's, or the X-Real-IP a trusted proxy passes on.
  QString callerAddress(const QString& peer, const QString& realIpHeader) const;

  // What else expires with the sessions, pruned with them now and then (the server adds the
  // module's old confirm keys). Set before the first call.
  using Housekeeping = std::function<void(class Sql& sql, qint64 now)>;
  void alsoPrune(Housekeeping housekeeping) { housekeeping_ = std::move(housekeeping); }

 private:
  class Sql threadSql() const;
  void pruneWhenDue(class Sql& sql, qint64 now);
  std::optional<QString> cachedOperator(const QString& token, qint64 now);
  void remember(const QString& token, const QString& operatorCode, qint64 now);
  void forget(const QString& token);

  const ServerOptions& options_;
  ThreadDatabase& database_;
  AddressRate signInRate_;
  std::atomic<qint64> lastRateWarning_{0};
  std::atomic<qint64> lastPrune_{0};
  Housekeeping housekeeping_;
  struct Checked {
    QString operatorCode;
    qint64 at = 0;
  };
  std::mutex cacheMutex_;
  QHash<QString, Checked> checked_;  // by token
};

}  // namespace rqm::appserver
