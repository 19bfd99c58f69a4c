#include "appserver/module/RequestReader.h"

#include <QSqlQuery>
#include <algorithm>

#include "appserver/module/PacketLayouts.h"

namespace rqm::appserver {

namespace {

// The select list of a packet's statement and, for each field, its column in it (-1: sent as
// null).
struct SelectList {
  QString columns;
  QList<int> columnOf;
};
SelectList selectListOf(const QList<PacketColumn>& layout) {
  SelectList list;
  QStringList columns;
  for (const PacketColumn& column : layout) {
    list.columnOf.append(column.source.isEmpty() ? -1 : int(columns.size()));
    if (!column.source.isEmpty()) columns.append(column.source);
  }
  list.columns = columns.join(QLatin1Char(','));
  return list;
}

// The requests an operator may see: those he raised, those of suppliers he approves for, and
// those of the supply types he is registered for. Binds the operator three times.
QString visibleToOperator() {
  return QStringLiteral(
      "(s.CDOPERSOLI = ?"
      " OR EXISTS (SELECT 1 FROM OPERAPROVSUPRI ap"
      " WHERE ap.CDFORNECED = s.CDFORNBENEF AND ap.CDGERENTEAPROV = ?)"
      " OR EXISTS (SELECT 1 FROM OPERTIPOSUPRI ot"
      " WHERE ot.CDTIPOSUPRI = s.CDTIPOSUPRI AND ot.CDOPERADOR = ?))");
}

QString placeholders(qsizetype count) {
  QStringList marks(count, QStringLiteral("?"));
  return marks.join(QLatin1Char(','));
}

}  // namespace

void RequestReader::requests(const RequestFilter& filter, QByteArray& out) {
  static const SelectList select = selectListOf(requestLayout());
  QString statement = QStringLiteral(
                          "SELECT %1 FROM SOLISUPRI s"
                          " LEFT JOIN FILIAL fs ON fs.CDFILIAL = s.CDFILISOLI"
                          " LEFT JOIN FILIAL fa ON fa.CDFILIAL = s.CDFILAPROVSOLI"
                          " LEFT JOIN CENTCUST cc ON cc.CDCENTCUST = s.CDCENTCUST"
                          " LEFT JOIN TIPOSUPRI ts ON ts.CDTIPOSUPRI = s.CDTIPOSUPRI"
                          " LEFT JOIN OPERADOR op ON op.CDOPERADOR = s.CDOPERSOLI"
                          " LEFT JOIN FORNECEDOR fo ON fo.CDFORNECED = s.CDFORNBENEF"
                          " LEFT JOIN CLIENTE cl ON cl.CDCLIENTE = s.CDCLIENTE"
                          " WHERE %2")
                          .arg(select.columns, visibleToOperator());
  QVariantList values{filter.operatorCode, filter.operatorCode, filter.operatorCode};
  const auto restrict = [&](const QString& column, const QStringList& keys) {
    if (keys.isEmpty()) return;
    // A key longer than its column matches no request (and Firebird refuses to compare it).
    const QString field = column.mid(column.indexOf(u'.') + 1);
    const auto def = std::find_if(requestFields().begin(), requestFields().end(),
                                  [&](const FieldDef& f) { return f.name == field; });
    QStringList fitting;
    for (const QString& key : keys)
      if (def == requestFields().end() || characterCount(key) <= def->size) fitting.append(key);
    if (fitting.isEmpty()) {
      statement += QStringLiteral(" AND 1 = 0");
      return;
    }
    statement += QStringLiteral(" AND %1 IN (%2)").arg(column, placeholders(fitting.size()));
    for (const QString& key : fitting)
      values.append(key);
  };
  restrict(QStringLiteral("s.CDTIPOSUPRI"), filter.supplyTypes);
  restrict(QStringLiteral("s.CDFORNBENEF"), filter.suppliers);
  restrict(QStringLiteral("s.IDSITUSOLISUP"), filter.situations);
  if (filter.from.isValid()) {
    statement += QStringLiteral(" AND s.DTSOLISUPRI >= ?");
    values.append(sql_.bindable(TFieldType::ftDateTime, QDateTime(filter.from, QTime(0, 0))));
  }
  if (filter.to.isValid()) {
    // Dates are stored to the second: the last second of the day ends the range (the next
    // day's midnight would not exist after 9999-12-31).
    statement += QStringLiteral(" AND s.DTSOLISUPRI <= ?");
    values.append(sql_.bindable(TFieldType::ftDateTime, QDateTime(filter.to, QTime(23, 59, 59))));
  }
  statement += QStringLiteral(" ORDER BY s.CDFILISOLI, s.NRSOLISUPRI");
  sql_.writePacket(statement, values, requestFields(), select.columnOf, out);
}

RequestReader::Visibility RequestReader::visibility(const QString& branch, const QString& number,
                                                    const QString& operatorCode) {
  return access(branch, number, operatorCode).visibility;
}

RequestReader::Access RequestReader::access(const QString& branch, const QString& number,
                                            const QString& operatorCode) {
  {
    static const QString statement =
        QStringLiteral(
            "SELECT v.NRVERSAO FROM SOLISUPRI s LEFT JOIN VERSAOSOLI v"
            " ON v.CDFILISOLI = s.CDFILISOLI AND v.NRSOLISUPRI = s.NRSOLISUPRI"
            " WHERE s.CDFILISOLI = ? AND s.NRSOLISUPRI = ? AND ") +
        visibleToOperator();
    Statement visible =
        sql_.run(statement, {branch, number, operatorCode, operatorCode, operatorCode});
    if (visible.next()) {
      const QVariant version = visible.value(0);
      if (version.isNull() || !version.isValid()) return {Visibility::Visible, std::nullopt};
      return {Visibility::Visible, version.toLongLong()};
    }
  }
  Statement exists =
      sql_.run(QStringLiteral("SELECT 1 FROM SOLISUPRI WHERE CDFILISOLI = ? AND NRSOLISUPRI = ?"),
               {branch, number});
  return {exists.next() ? Visibility::Hidden : Visibility::Missing, std::nullopt};
}

void RequestReader::items(const QString& branch, const QString& number, QByteArray& out) {
  if (branch.isEmpty() && number.isEmpty()) {
    PacketWriter(out, itemFields()).finish();
    return;
  }
  static const SelectList select = selectListOf(itemLayout());
  static const QString statement =
      QStringLiteral(
          "SELECT %1 FROM ITEMSOLISUPRI i LEFT JOIN PRODUTO p ON p.CDPRODUTO = i.CDPRODSOLISUP"
          " WHERE i.CDFILISOLI = ? AND i.NRSOLISUPRI = ? ORDER BY i.CDPRODSOLISUP")
          .arg(select.columns);
  sql_.writePacket(statement, {branch, number}, itemFields(), select.columnOf, out);
}

void RequestReader::proposals(const QString& number, QByteArray& out) {
  static const SelectList select = selectListOf(proposalLayout());
  QString statement =
      QStringLiteral(
          "SELECT %1 FROM PROPOSTAFAS p LEFT JOIN TIPOSERV t ON t.CDTIPOSERV = p.CDTIPOSERV")
          .arg(select.columns);
  QVariantList values;
  if (!number.isEmpty()) {
    statement += QStringLiteral(" WHERE p.NRPROPOSFAS = ?");
    values.append(number);
  }
  statement +=
      QStringLiteral(" ORDER BY p.NRPROPOSFAS, p.NRVERPROPFAS, p.CDTIPOSERV, p.NRSERVPROP");
  sql_.writePacket(statement, values, proposalFields(), select.columnOf, out);
}

}  // namespace rqm::appserver
