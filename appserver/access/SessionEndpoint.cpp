/*
 * Turns sign-in, sign-out and the session check of each call into HTTP statuses and JSON bodies,
 * with the database work done by a Sessions object built anew each time on the calling thread's
 * connection. Worker threads share the map of recently checked tokens, guarded by its mutex, and
 * two atomic times that let one thread at a time prune or log. The per-address rate is taken in
 * signInRefusedEarly alone, so it has to be called before signIn for the limit to hold. Database
 * trouble becomes a 503, kept apart from the 401 of a bad password or an ended session.
 */
#include "appserver/access/SessionEndpoint.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include "appserver/access/Passwords.h"
#include "appserver/access/Sessions.h"
#include "appserver/rpc/Refusal.h"
#include "appserver/rpc/RpcEndpoint.h"

Q_DECLARE_LOGGING_CATEGORY(lcAppServer)

namespace rqm::appserver {

namespace {

constexpr qint64 kPruneEverySeconds = 10 * 60;

SessionEndpoint::Answer refusal(int status, int code, const QString& message) {
  return {status, RpcEndpoint::errorBody(code, message)};
}

}  // namespace

// The calling worker thread's connection and kept statements, as for the calls.
Sql SessionEndpoint::threadSql() const {
  return Sql(database_.connection(), database_.dialect(), &database_.statements());
}

QString SessionEndpoint::callerAddress(const QString& peer, const QString& realIpHeader) const {
  // The peer is compared as text, so the list must spell an address exactly as the peer is
  // reported. The cut to 64 characters bounds what a header can put into the rate's keys and the
  // log.
  if (!realIpHeader.isEmpty() && options_.access.trustedProxies.contains(peer))
    return realIpHeader.left(64);
  return peer;
}

// Runs on the way into a sign-in or an uncached session check, so no timer is needed. With a last
// prune at 1000, a call at 1599 returns and one at 1600 prunes. A last time later than now means
// the clock went back; pruning then resets it instead of waiting for the clock to catch up.
void SessionEndpoint::pruneWhenDue(Sql& sql, qint64 now) {
  qint64 last = lastPrune_.load();
  if (now - last < kPruneEverySeconds && last <= now) return;
  // The time is claimed before the work, so a prune that fails is tried again only after the next
  // full interval.
  if (!lastPrune_.compare_exchange_strong(last, now)) return;  // another thread does it
  try {
    Sessions(sql, options_.access, now).prune();
    if (housekeeping_) housekeeping_(sql, now);
  } catch (const DatabaseFailure& e) {
    qCWarning(lcAppServer).noquote() << "pruning sessions failed:" << e.Message();
  }
}

std::optional<SessionEndpoint::Answer> SessionEndpoint::signInRefusedEarly(
    const QString& callerAddress) {
  int retryAfter = 0;
  // Reads the system's clock rather than the configured one, so a clock fixed by a test does not
  // stop the bucket from refilling.
  if (signInRate_.take(callerAddress, QDateTime::currentMSecsSinceEpoch(), retryAfter))
    return std::nullopt;
  // A flood must not become a flood of the log: one line a second at most.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  if (qint64 last = lastRateWarning_.load();
      last != now && lastRateWarning_.compare_exchange_strong(last, now))
    qCWarning(lcAppServer).noquote() << "sign-ins too frequent from" << callerAddress;
  Answer answer = refusal(
      429, rpc::kSignInLimited,
      QStringLiteral("Muitas entradas deste endereço. Tente de novo em %1 s.").arg(retryAfter));
  answer.retryAfterSeconds = retryAfter;
  // Answered as late as a refused sign-in: a flood that is refused at once only comes faster.
  answer.delayMs = std::max(0, options_.access.refusedSignInDelayMs);
  return answer;
}

SessionEndpoint::Answer SessionEndpoint::signIn(const QByteArray& body,
                                                const QString& callerAddress) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  const QJsonObject request = document.object();
  const QJsonValue op = request.value(QStringLiteral("operator")),
                   password = request.value(QStringLiteral("password"));
  // Malformed JSON gives a null document whose values are undefined, so it ends here as well. An
  // empty password passes and is judged by the password check.
  if (!document.isObject() || !op.isString() || !password.isString() || op.toString().isEmpty() ||
      op.toString().size() > 12 || password.toString().size() > passwords::kMaximumLength)
    return refusal(400, rpc::kInvalidRequest,
                   QStringLiteral("sign in with {\"operator\": text of 1 to 12 characters, "
                                  "\"password\": text of at most %1}")
                       .arg(passwords::kMaximumLength));
  // A code with blanks around it is no operator's: some databases would find one for it.
  if (op.toString() != op.toString().trimmed())
    return refusal(400, rpc::kInvalidRequest,
                   QStringLiteral("an operator's code has no blanks before or after it"));
  try {
    Sql sql = threadSql();
    const qint64 now = options_.nowMs() / 1000;
    pruneWhenDue(sql, now);
    const SignInOutcome outcome = Sessions(sql, options_.access, now)
                                      .signIn(op.toString(), password.toString(), callerAddress);
    // The delays are only carried in the answer; nothing here waits for them.
    switch (outcome.kind) {
      case SignInOutcome::SignedIn: {
        qCInfo(lcAppServer).noquote() << "signed in:" << outcome.operatorCode;
        const QJsonObject answer{
            {QStringLiteral("session"), outcome.session},
            {QStringLiteral("operator"), outcome.operatorCode},
            {QStringLiteral("idleSeconds"), options_.access.sessionIdleSeconds}};
        return {200, QJsonDocument(answer).toJson(QJsonDocument::Compact)};
      }
      case SignInOutcome::Limited: {
        qCWarning(lcAppServer).noquote() << "sign-in limited for" << callerAddress;
        Answer answer = refusal(429, rpc::kSignInLimited, outcome.message);
        answer.retryAfterSeconds = outcome.retryAfterSeconds;
        answer.delayMs = outcome.delayMs;
        return answer;
      }
      // This case declares a variable without braces, which compiles only while no other label
      // follows it.
      case SignInOutcome::Refused:
        qCInfo(lcAppServer).noquote() << "sign-in refused from" << callerAddress;
        Answer answer = refusal(401, rpc::kSignInRefused, outcome.message);
        answer.delayMs = outcome.delayMs;
        return answer;
    }
  } catch (const Exception& e) {
    qCWarning(lcAppServer).noquote() << "sign-in failed:" << e.Message();
  }
  // Reached after an exception: the caller learns that the check failed, not that the password was
  // wrong.
  return refusal(503, rpc::kInternalError,
                 QStringLiteral("O servidor de aplicação não conseguiu verificar a entrada."));
}

std::optional<QString> SessionEndpoint::cachedOperator(const QString& token, qint64 now) {
  if (options_.access.sessionCacheSeconds <= 0) return std::nullopt;
  std::lock_guard lock(cacheMutex_);
  const auto found = checked_.constFind(token);
  if (found == checked_.cend()) return std::nullopt;
  // With 5 seconds, a token checked at 100 is served from memory up to 104 and read again at 105.
  // A hit does not renew the time, so even a busy session goes back to the database regularly,
  // where its last use is also kept up to date.
  if (now < found->at || now - found->at >= options_.access.sessionCacheSeconds)
    return std::nullopt;
  return found->operatorCode;
}

void SessionEndpoint::remember(const QString& token, const QString& operatorCode, qint64 now) {
  if (options_.access.sessionCacheSeconds <= 0) return;
  constexpr qsizetype kMaxRemembered = 20000;
  std::lock_guard lock(cacheMutex_);
  // Dropping everything keeps the map bounded without tracking age; it costs each live session one
  // more database read.
  if (checked_.size() >= kMaxRemembered) checked_.clear();
  checked_.insert(token, {operatorCode, now});
}

void SessionEndpoint::forget(const QString& token) {
  std::lock_guard lock(cacheMutex_);
  checked_.remove(token);
}

SessionEndpoint::Answer SessionEndpoint::signOut(const QString& token) {
  // Removed before the database is touched, so the entry is gone even if the delete below throws.
  forget(token);
  try {
    Sql sql = threadSql();
    Sessions(sql, options_.access, options_.nowMs() / 1000).signOut(token);
    // An unknown or already ended token gets this answer too, since deleting no row is not an
    // error.
    return {200, QByteArrayLiteral("{\"signedOut\":true}")};
  } catch (const Exception& e) {
    return refusal(503, rpc::kInternalError, e.Message());
  }
}

SessionEndpoint::Caller SessionEndpoint::authenticate(const QString& token,
                                                      const QString& operatorHeader) {
  Caller caller;
  // Fills the shared result and returns a copy; admitted keeps its default of false on every
  // refusal.
  const auto refuse = [&](int status, int code, const QString& message) {
    caller.httpStatus = status;
    caller.rpcCode = code;
    caller.message = message;
    return caller;
  };
  if (token.isEmpty())
    return refuse(401, rpc::kSessionRequired,
                  QStringLiteral("sign in first: POST /session, then send the session in %1")
                      .arg(QLatin1String(kSessionHeader)));
  const qint64 now = options_.nowMs() / 1000;
  // Known here from a recent check, or read from the database that every instance shares.
  std::optional<QString> op = cachedOperator(token, now);
  if (!op) {
    try {
      Sql sql = threadSql();
      pruneWhenDue(sql, now);
      op = Sessions(sql, options_.access, now).operatorOf(token);
    } catch (const Exception& e) {
      qCWarning(lcAppServer).noquote() << "session check failed:" << e.Message();
      return refuse(503, rpc::kInternalError,
                    QStringLiteral("the server could not check the session"));
    }
    // Only live sessions are remembered. A token that is not found is looked up again on each
    // call, and its stale entry is removed.
    if (op)
      remember(token, *op, now);
    else
      forget(token);
  }
  if (!op)
    return refuse(401, rpc::kSessionRequired,
                  QStringLiteral("the session has ended or does not exist: sign in again"));
  // Applies to cached sessions too, and the comparison is exact, including letter case. An absent
  // header is accepted because the session already names the operator.
  if (!operatorHeader.isEmpty() && operatorHeader != *op)
    return refuse(403, rpc::kOperatorMismatch,
                  QStringLiteral("X-Rqm-Operator is not the operator of the session"));
  caller.admitted = true;
  caller.operatorCode = *op;
  return caller;
}

}  // namespace rqm::appserver
