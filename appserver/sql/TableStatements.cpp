/*
 * Builds SQL texts for one table from its definition; nothing is run or bound here. The public
 * builders pass column names through columnList, which looks each one up, and make their
 * conditions with keyCondition. Placeholders follow the order of the names, so values must be
 * bound in that order.
 */
#include "appserver/sql/TableStatements.h"

#include "host/data/Exceptions.h"

namespace rqm::appserver {

QString TableStatements::columnList(const QStringList& columns, const QString& suffix,
                                    const QString& separator) const {
  // An empty list would otherwise leave a gap in the text, such as a WHERE with no condition.
  if (columns.isEmpty())
    throw Exception(QStringLiteral("A statement on %1 names no column.").arg(table_.name));
  QStringList parts;
  for (const QString& name : columns)
    parts.append(table_.column(name).name + suffix);
  return parts.join(separator);
}

QString TableStatements::keyCondition(const QStringList& columns) const {
  // Columns A and B give "A = ? AND B = ?".
  return columnList(columns, QStringLiteral(" = ?"), QStringLiteral(" AND "));
}

QString TableStatements::selectByKey(const QStringList& columns) const {
  return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
      .arg(columnList(columns, {}, QStringLiteral(",")), table_.name,
           keyCondition(table_.primaryKey));
}

QString TableStatements::insert(const QStringList& columns) const {
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(table_.name, columnList(columns, {}, QStringLiteral(",")),
           QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

QString TableStatements::updateByKey(const QStringList& columns) const {
  return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
      .arg(table_.name, columnList(columns, QStringLiteral(" = ?"), QStringLiteral(", ")),
           keyCondition(table_.primaryKey));
}

QString TableStatements::deleteWhere(const QStringList& columns) const {
  // If the primary key is empty too, columnList throws, so no DELETE is made without a condition.
  return QStringLiteral("DELETE FROM %1 WHERE %2")
      .arg(table_.name, keyCondition(columns.isEmpty() ? table_.primaryKey : columns));
}

}  // namespace rqm::appserver
