/*
 * Gives backends a ready-made way to read rows, and sorts database errors into those worth another
 * try and the rest. The row loop goes through the virtual run, so it also serves a backend that
 * overrides only run. Errors leave as a DatabaseFailure that carries the verdict of isTransient.
 */
#include "appserver/sql/SqlBackend.h"

#include <QStringList>

#include "appserver/sql/DatabaseFailure.h"
#include "appserver/sql/Sql.h"

namespace rqm::appserver {

namespace {

void addValue(RowBuilder& builder, TFieldType type, const QVariant& value) {
  if (value.isNull() || !value.isValid()) {
    builder.addNull();
    return;
  }
  switch (type) {
    case TFieldType::ftString:
      builder.addText(value.toString());
      break;
    case TFieldType::ftFloat:
      builder.addNumber(value.toDouble());
      break;
    case TFieldType::ftDateTime:
      builder.addDateTime(Sql::readable(type, value).toDateTime());
      break;
  }
}

}  // namespace

// With columnOf {2, -1, 0}, field 0 takes column 2, field 1 is null and field 2 takes column 0.
// The statement is released on leaving, also when `each` throws.
void SqlBackend::forEachRow(const QString& statement, const QVariantList& values,
                            const FieldDefs& fields, const QList<int>& columnOf,
                            const EachRow& each) {
  Statement query = run(statement, values);
  RowBuilder builder(fields);
  while (query.next()) {
    for (int i = 0; i < fields.size(); ++i) {
      if (columnOf[i] < 0)
        builder.addNull();
      else
        addValue(builder, fields[i].type, query.value(columnOf[i]));
    }
    each(builder.take());
  }
}

bool isTransient(const QSqlError& error) {
  const QString code = error.nativeErrorCode();
  // SQLite: 5 busy, 6 locked; Firebird: lock conflict and deadlock; MSSQL: 1205 deadlock victim;
  // Oracle: ORA-00060 deadlock, ORA-08177 serialization.
  static const QStringList transientCodes{QStringLiteral("5"),         QStringLiteral("6"),
                                          QStringLiteral("335544345"), QStringLiteral("335544336"),
                                          QStringLiteral("335544878"), QStringLiteral("1205"),
                                          QStringLiteral("60"),        QStringLiteral("8177")};
  // The whole code must match, so 160 is not taken for 60.
  if (transientCodes.contains(code)) return true;
  // Codes missing from the list can still be recognized by their message, lowered because the
  // phrases are in lower case.
  const QString text = error.text().toLower();
  return text.contains(QLatin1String("database is locked")) ||
         text.contains(QLatin1String("deadlock")) ||
         text.contains(QLatin1String("lock conflict")) ||
         text.contains(QLatin1String("update conflicts with concurrent update"));
}

void throwFailure(const QSqlError& error) {
  throw DatabaseFailure(error, isTransient(error));
}

}  // namespace rqm::appserver
