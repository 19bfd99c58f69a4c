/*
 * Derives the column lists and statements of the two request tables from the schema, so that
 * names, types and widths are defined in one place. Each accessor builds its object on the first
 * call and afterwards hands back the same one, so callers may keep the reference. A column's role
 * is decided once, while its list is built.
 */
#include "appserver/module/StoredTables.h"

#include "appserver/sql/ColumnFields.h"

namespace rqm::appserver {

namespace {

// The columns of a request the server gives: its situation, who raised it and when, when it
// was released and concluded, and the information text.
const QStringList kServerGiven{"IDSITUSOLISUP",   "CDOPERSOLI",      "DTSOLISUPRI",
                               "DTCONCPRESTCONT", "DTLIBESOLISUPRI", "INFOSOLISUPRI"};

QList<StoredColumn> storedColumns(const schema::Table& table, const QStringList& serverGiven) {
  QList<StoredColumn> columns;
  for (const schema::Column& column : table.columns) {
    // The key test comes first, so a key column stays Key even if `serverGiven` names it too; a
    // column in neither is Client.
    const ColumnRole role = table.isKey(column.name)            ? ColumnRole::Key
                            : serverGiven.contains(column.name) ? ColumnRole::Server
                                                                : ColumnRole::Client;
    const FieldDef field = fieldDef(column);
    columns.append({field.name, field.type, field.size, role});
  }
  return columns;
}

}  // namespace

const QList<StoredColumn>& requestColumns() {
  static const QList<StoredColumn> columns =
      storedColumns(schema::table(QStringLiteral("SOLISUPRI")), kServerGiven);
  return columns;
}

const QList<StoredColumn>& itemColumns() {
  // The empty list means no item column is server-given, so each one outside the key is Client.
  static const QList<StoredColumn> columns =
      storedColumns(schema::table(QStringLiteral("ITEMSOLISUPRI")), {});
  return columns;
}

const TableStatements& requestStatements() {
  static const TableStatements statements(schema::table(QStringLiteral("SOLISUPRI")));
  return statements;
}

const TableStatements& itemStatements() {
  static const TableStatements statements(schema::table(QStringLiteral("ITEMSOLISUPRI")));
  return statements;
}

QStringList namesOf(const QList<StoredColumn>& columns) {
  QStringList names;
  for (const StoredColumn& column : columns)
    names.append(column.name);
  return names;
}

}  // namespace rqm::appserver
