// Field types and field definitions shared by record sets and record packets.
#pragma once

#include <QList>
#include <QString>

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum class TFieldType { ftString, ftFloat, ftDateTime };

namespace rqm {

// One column of a record packet or a record set: name, type and, for texts, the width in
// characters.
struct FieldDef {
  QString name;
  TFieldType type = TFieldType::ftString;
  int size = 0;
  bool operator==(const FieldDef&) const = default;
};

using FieldDefs = QList<FieldDef>;

// Index of the field called `name` (letter case ignored), or -1.
int indexOfField(const FieldDefs& fields, const QString& name);

const char* fieldTypeName(TFieldType type);

// Number of characters (code points) of a text, and the text cut to at most `size` of them.
int characterCount(const QString& text);
QString cutToCharacters(const QString& text, int size);

}  // namespace rqm
