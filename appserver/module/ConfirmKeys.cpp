/*
 * Looks up, stores and prunes the answers kept for confirm keys. answerOf searches by the key
 * alone and compares the operator afterwards, so that another operator's key is refused instead of
 * passing for a new one. Neither answerOf nor store calls checkKey; that is left to the caller.
 */
#include "appserver/module/ConfirmKeys.h"

#include "appserver/rpc/Refusal.h"
#include "appserver/sql/TableStatements.h"

namespace rqm::appserver {

namespace {

const TableStatements& keys() {
  static const TableStatements statements(schema::table(QStringLiteral("CHAVECONFIRMA")));
  return statements;
}

}  // namespace

void ConfirmKeys::checkKey(const QString& key) {
  bool plain = key.size() >= 8 && key.size() <= 64;
  // isLetterOrNumber alone would accept letters such as 'é', hence the bound at 128.
  for (QChar c : key)
    plain = plain && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_');
  if (!plain)
    throw Refusal(
        QStringLiteral("A chave da confirmação deve ter de 8 a 64 letras, dígitos, '-' ou '_'."));
}

std::optional<QByteArray> ConfirmKeys::answerOf(const QString& key, const QString& operatorCode) {
  static const QString select = keys().selectByKey({"CDOPERADOR", "DSRESPOSTA"});
  Statement row = sql_.run(select, {key});
  if (!row.next()) return std::nullopt;
  if (row.value(0).toString() != operatorCode)
    throw Refusal(QStringLiteral("A chave da confirmação pertence a outro operador."));
  return row.value(1).toString().toUtf8();
}

void ConfirmKeys::store(const QString& key, const QString& operatorCode, const QByteArray& answer) {
  static const QString insert = keys().insert({"DSCHAVE", "CDOPERADOR", "DSRESPOSTA", "DTCRIACAO"});
  sql_.run(insert, {key, operatorCode, QString::fromUtf8(answer), now_});
}

void ConfirmKeys::prune(int days) {
  // With days = 2, rows created more than 172800 seconds before now_ go.
  sql_.run(QStringLiteral("DELETE FROM CHAVECONFIRMA WHERE DTCRIACAO < ?"),
           {now_ - qint64(days) * 24 * 3600});
}

}  // namespace rqm::appserver
