/*
 * Hashes and checks operators' passwords with libsodium and writes new ones to the database. Both
 * hash and verify first make sure the library is initialised, and the stored text carries its own
 * salt and cost, so verify needs nothing but that text and the password. A password change runs
 * its length checks and the slow hashing first, then replaces the hash and ends the sessions in
 * one transaction.
 */
#include "appserver/access/Passwords.h"

#include <sodium.h>

#include <mutex>

#include "appserver/rpc/Refusal.h"

namespace rqm::appserver::passwords {

namespace {

void ensureSodium() {
  // sodium_init gives 1 when the library was already initialised, so only a negative result is a
  // failure. The static keeps the first result: after a failure every later call throws too.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw Exception(QStringLiteral("libsodium could not be initialised."));
}

}  // namespace

QString hash(const QString& password, const PasswordCost& cost) {
  ensureSodium();
  const QByteArray utf8 = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), cost.passes,
                            cost.memoryBytes, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw Exception(QStringLiteral("Not enough memory to hash the password."));
  return QString::fromLatin1(out);
}

bool verify(const QString& storedHash, const QString& password) {
  ensureSodium();
  const QByteArray stored = storedHash.toLatin1();
  // libsodium reads the hash as zero-terminated text of at most crypto_pwhash_STRBYTES bytes
  // including the zero, so a text that long or longer cannot be one.
  if (stored.isEmpty() || stored.size() >= qsizetype(crypto_pwhash_STRBYTES)) return false;
  const QByteArray utf8 = password.toUtf8();
  return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

void verifyNothing(const PasswordCost& cost) {
  static std::once_flag once;
  static QString dummy;
  // The hash is made once, at the cost of the first call; a different cost passed later has no
  // effect. If hashing throws, the flag stays unset and the next call tries again.
  std::call_once(once, [&] { dummy = hash(QStringLiteral("no operator has this"), cost); });
  verify(dummy, QStringLiteral("and nobody types it"));
}

void store(Sql& sql, const QString& operatorCode, const QString& password, const PasswordCost& cost,
           qint64 nowSeconds) {
  if (password.size() < kMinimumLength)
    throw Refusal(
        QStringLiteral("A senha precisa ter pelo menos %1 caracteres.").arg(kMinimumLength));
  if (password.size() > kMaximumLength)
    throw Refusal(QStringLiteral("A senha pode ter no máximo %1 caracteres.").arg(kMaximumLength));
  // Hashed before the transaction opens, so that no row stays locked during the slow part.
  const QString hashed = hash(password, cost);
  sql.inTransaction([&] {
    Statement known = sql.run(
        QStringLiteral("SELECT CDOPERADOR FROM OPERADOR WHERE CDOPERADOR = ?"), {operatorCode});
    // Exactly the stored code: Firebird finds "ANA" for "ANA " too.
    if (!known.next() || known.value(0).toString() != operatorCode)
      throw Refusal(QStringLiteral("O operador %1 não existe.").arg(operatorCode));
    Statement updated =
        sql.run(QStringLiteral(
                    "UPDATE SENHAOPER SET DSHASHSENHA = ?, DTALTERACAO = ? WHERE CDOPERADOR = ?"),
                {hashed, nowSeconds, operatorCode});
    // No row changed means the operator had no password yet.
    if (updated.numRowsAffected() == 0)
      sql.run(QStringLiteral(
                  "INSERT INTO SENHAOPER (CDOPERADOR, DSHASHSENHA, DTALTERACAO) VALUES (?, ?, ?)"),
              {operatorCode, hashed, nowSeconds});
    // A new password ends the operator's sessions.
    sql.run(QStringLiteral("DELETE FROM SESSAOOPER WHERE CDOPERADOR = ?"), {operatorCode});
  });
}

}  // namespace rqm::appserver::passwords
