/*
 * Maps a schema column to its field type and definition in a record packet; fieldDef relies on
 * fieldType, so an integer column throws from either.
 */
#include "appserver/sql/ColumnFields.h"

#include "host/data/Exceptions.h"

namespace rqm::appserver {

TFieldType fieldType(const schema::Column& column) {
  switch (column.type) {
    case schema::ColumnType::Text:
      return TFieldType::ftString;
    case schema::ColumnType::Real:
      return TFieldType::ftFloat;
    case schema::ColumnType::Timestamp:
      return TFieldType::ftDateTime;
    case schema::ColumnType::Integer:
    case schema::ColumnType::BigInteger:
      // Leaves the switch for the throw below.
      break;
  }
  throw Exception(
      QStringLiteral("The column %1 is not carried in record packets.").arg(column.name));
}

FieldDef fieldDef(const schema::Column& column, const QString& name) {
  const TFieldType type = fieldType(column);
  // Only texts have a width; the other types get 0.
  return {name.isEmpty() ? column.name : name, type,
          type == TFieldType::ftString ? column.width : 0};
}

}  // namespace rqm::appserver
