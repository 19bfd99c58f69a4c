// The record-packet view of a defined column: its field type and its field definition.
#pragma once

#include "db/Tables.h"
#include "host/data/FieldTypes.h"

namespace rqm::appserver {

// Texts are ftString, reals ftFloat, timestamps ftDateTime; throws Exception for the integer
// columns, which no packet carries.
TFieldType fieldType(const schema::Column& column);
// The field of a packet that carries `column`, under the column's name or `name`.
FieldDef fieldDef(const schema::Column& column, const QString& name = {});

}  // namespace rqm::appserver
