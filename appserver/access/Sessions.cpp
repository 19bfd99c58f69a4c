#include "appserver/access/Sessions.h"

#include <sodium.h>

#include <QThread>

#include "appserver/access/Passwords.h"
#include "appserver/access/UsageLimits.h"
#include "appserver/rpc/Refusal.h"

namespace rqm::appserver {

namespace {

constexpr int kTokenBytes = 32;

QString operatorKey(const QString& code) {
  return QStringLiteral("entrada-oper:") + code;
}
QString addressKey(const QString& address) {
  return QStringLiteral("entrada-ender:") + address.left(64);
}

QString minutesText(int seconds) {
  const int minutes = (seconds + 59) / 60;
  return minutes == 1 ? QStringLiteral("1 minuto") : QStringLiteral("%1 minutos").arg(minutes);
}

}  // namespace

QString Sessions::storedId(const QString& token) {
  const QByteArray bytes = token.toUtf8();
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()),
                     quint64(bytes.size()), nullptr, 0);
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

SignInOutcome Sessions::refuse(SignInOutcome outcome) const {
  outcome.delayMs = std::max(0, options_.refusedSignInDelayMs);
  return outcome;
}

SignInOutcome Sessions::limited(UsageLimits& limits, const QString& key) const {
  SignInOutcome outcome;
  outcome.kind = SignInOutcome::Limited;
  outcome.retryAfterSeconds = limits.secondsLeft(key, options_.signInWindowSeconds);
  outcome.message = QStringLiteral("Muitas tentativas de entrada sem sucesso. Tente de novo em %1.")
                        .arg(minutesText(outcome.retryAfterSeconds));
  return refuse(outcome);
}

bool Sessions::takePlace(UsageLimits& limits, const QString& key, int max) const {
  // A count at its limit may be full of attempts still being checked (one operator signing in
  // on several hosts at once) rather than of failures: those give their places back within a
  // password check's time, so wait that long before calling it a lock-out.
  constexpr int kTries = 8;
  constexpr unsigned long kPauseMs = 25;
  for (int attempt = 1;; ++attempt) {
    if (limits.take(key, options_.signInWindowSeconds, max)) return true;
    if (attempt == kTries) return false;
    QThread::msleep(kPauseMs);
  }
}

SignInOutcome Sessions::signIn(const QString& operatorCode, const QString& password,
                               const QString& callerAddress) {
  UsageLimits limits(sql_, now_);
  const QString byOperator = operatorKey(operatorCode), byAddress = addressKey(callerAddress);
  // Every attempt takes a failure's place in both counts before its password is checked, and
  // keeps it if the password is wrong: attempts at once can never check more passwords than
  // the limits allow, on one instance or on several.
  if (!takePlace(limits, byOperator, options_.maxFailuresPerOperator))
    return limited(limits, byOperator);
  if (!takePlace(limits, byAddress, options_.maxFailuresPerAddress)) {
    limits.giveBack(byOperator);
    return limited(limits, byAddress);
  }

  // The code as stored: a database that compares ignoring trailing blanks or letter case must
  // not let "ANA " or "ana" in as a second ANA.
  QString storedHash;
  {
    Statement row = sql_.run(
        QStringLiteral("SELECT CDOPERADOR, DSHASHSENHA FROM SENHAOPER WHERE CDOPERADOR = ?"),
        {operatorCode});
    if (row.next() && row.value(0).toString() == operatorCode) storedHash = row.value(1).toString();
  }
  const bool valid = storedHash.isEmpty() ? (passwords::verifyNothing(options_.passwordCost), false)
                                          : passwords::verify(storedHash, password);
  if (!valid) {
    SignInOutcome refused;
    refused.message = QStringLiteral("Operador ou senha inválidos.");
    return refuse(refused);
  }

  limits.clear(byOperator);
  limits.giveBack(byAddress);
  unsigned char random[kTokenBytes];
  randombytes_buf(random, sizeof random);
  SignInOutcome outcome;
  outcome.kind = SignInOutcome::SignedIn;
  outcome.operatorCode = operatorCode;
  outcome.session = QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(random), sizeof random)
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  sql_.run(QStringLiteral("INSERT INTO SESSAOOPER (CDSESSAO, CDOPERADOR, DTINICIO, DTULTIMOUSO)"
                          " VALUES (?, ?, ?, ?)"),
           {storedId(outcome.session), operatorCode, now_, now_});
  return outcome;
}

std::optional<QString> Sessions::operatorOf(const QString& token) {
  if (token.isEmpty() || token.size() > 128) return std::nullopt;
  const QString id = storedId(token);
  QString operatorCode;
  qint64 lastUse = 0;
  {
    Statement row = sql_.run(
        QStringLiteral("SELECT CDOPERADOR, DTULTIMOUSO FROM SESSAOOPER WHERE CDSESSAO = ?"), {id});
    if (!row.next()) return std::nullopt;
    operatorCode = row.value(0).toString();
    lastUse = row.value(1).toLongLong();
  }
  if (now_ - lastUse > options_.sessionIdleSeconds) {
    sql_.run(QStringLiteral("DELETE FROM SESSAOOPER WHERE CDSESSAO = ?"), {id});
    return std::nullopt;
  }
  // Marking every call would write on every read; a mark a minute old is recent enough.
  const qint64 markEvery = std::min<qint64>(60, std::max(1, options_.sessionIdleSeconds / 10));
  if (now_ - lastUse >= markEvery)
    sql_.run(QStringLiteral("UPDATE SESSAOOPER SET DTULTIMOUSO = ? WHERE CDSESSAO = ?"),
             {now_, id});
  return operatorCode;
}

void Sessions::signOut(const QString& token) {
  if (token.isEmpty() || token.size() > 128) return;
  sql_.run(QStringLiteral("DELETE FROM SESSAOOPER WHERE CDSESSAO = ?"), {storedId(token)});
}

void Sessions::prune() {
  sql_.run(QStringLiteral("DELETE FROM SESSAOOPER WHERE DTULTIMOUSO < ?"),
           {now_ - options_.sessionIdleSeconds});
  UsageLimits(sql_, now_)
      .prune(std::max(options_.signInWindowSeconds, options_.noticeWindowSeconds));
}

}  // namespace rqm::appserver
