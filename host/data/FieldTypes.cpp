/*
 * Finds fields by name in any letter case, gives field types their packet names, and measures or
 * cuts texts in code points instead of UTF-16 units.
 */
#include "host/data/FieldTypes.h"

namespace rqm {

int indexOfField(const FieldDefs& fields, const QString& name) {
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

const char* fieldTypeName(TFieldType type) {
  switch (type) {
    case TFieldType::ftString:
      return "string";
    case TFieldType::ftFloat:
      return "float";
    case TFieldType::ftDateTime:
      return "datetime";
  }
  return "?";
}

int characterCount(const QString& text) {
  int count = 0;
  for (QChar c : text)
    if (!c.isLowSurrogate()) ++count;
  return count;
}

// A size of 0 or less means no limit. A letter, a surrogate pair and a letter, cut to 2, end at
// index 3, with the pair whole.
QString cutToCharacters(const QString& text, int size) {
  if (size <= 0 || text.size() <= size) return text;  // a code point takes at least one unit
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isLowSurrogate()) continue;
    if (count == size) return text.left(i);
    ++count;
  }
  return text;
}

}  // namespace rqm
