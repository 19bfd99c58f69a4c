/*
 * Holds the row reading that a backend gets unless it overrides forEachRow, the text and lookup
 * helpers that FirebirdBackend shares, and the test that sorts database errors into transient and
 * final. Rows go through QVariants here, one at a time, from the statement to the caller's
 * callback. The transient verdict travels in DatabaseFailure and drives the retries of
 * Sql::inTransaction.
 */
#include "appserver/sql/SqlBackend.h"

#include <QStringList>

#include "appserver/sql/DatabaseFailure.h"
#include "appserver/sql/Sql.h"

namespace rqm::appserver {

namespace {

void addValue(RowBuilder& builder, TFieldType type, const QVariant& value) {
  // Tested first because a null QVariant would otherwise convert to 0 or to an empty text.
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
      // A driver may deliver a date as QDate or as text; readable brings these to a QDateTime.
      builder.addDateTime(Sql::readable(type, value).toDateTime());
      break;
  }
}

// The cast matters where char is signed: byte 0xC3 would be negative there and pass as ASCII.
bool isAscii(const char* text, qsizetype size) {
  for (qsizetype i = 0; i < size; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

}  // namespace

// Gives one slot per field, null where no lookup applies. The pointers refer into `lookups`, which
// must stay unchanged while they are used. Out-of-range fields are ignored, and of two lookups for
// one field the last wins.
std::vector<const LookedUpField*> RowSources::lookupsByField(qsizetype count) const {
  std::vector<const LookedUpField*> byField(size_t(count), nullptr);
  for (const LookedUpField& l : lookups)
    if (l.field >= 0 && l.field < count) byField[size_t(l.field)] = &l;
  return byField;
}

void addStoredText(RowBuilder& row, const FieldDef& field, const char* text, qsizetype size) {
  // Only for ASCII does the byte count equal the character count, so only then can it be held
  // against field.size. "Größe" has 5 characters in 7 bytes and goes through QString.
  if (size <= field.size && isAscii(text, size))
    row.addUtf8(text, size);
  else
    row.addText(QString::fromUtf8(text, size));
}

void addLookedUp(RowBuilder& row, const FieldDef& field, const LookedUpField& lookup,
                 const char* key, qsizetype size) {
  std::string_view text;
  // A null key and a key that is not found both yield a null field.
  if (!key || !lookup.lookup->find(std::string_view(key, size_t(size)), text)) return row.addNull();
  addStoredText(row, field, text.data(), qsizetype(text.size()));
}

void SqlBackend::forEachRow(const QString& statement, const QVariantList& values,
                            const FieldDefs& fields, const RowSources& sources,
                            const EachRow& each) {
  Statement query = run(statement, values);
  RowBuilder builder(fields);
  const auto lookups = sources.lookupsByField(fields.size());
  while (query.next()) {
    for (int i = 0; i < fields.size(); ++i) {
      if (const LookedUpField* l = lookups[size_t(i)]) {
        const QVariant key = query.value(l->keyColumn);
        const QByteArray text = key.isNull() ? QByteArray() : key.toString().toUtf8();
        // The null pointer keeps a null key apart from an empty one, whose constData is not null.
        addLookedUp(builder, fields[i], *l, key.isNull() ? nullptr : text.constData(), text.size());
      } else if (sources.columnOf[i] < 0) {
        builder.addNull();
      } else {
        addValue(builder, fields[i].type, query.value(sources.columnOf[i]));
      }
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
  // Whole codes are compared, so "5" does not match "15". Other codes are judged by the message,
  // lowercased first, so the phrases below must be in lower case.
  if (transientCodes.contains(code)) return true;
  const QString text = error.text().toLower();
  return text.contains(QLatin1String("database is locked")) ||
         text.contains(QLatin1String("deadlock")) ||
         text.contains(QLatin1String("lock conflict")) ||
         text.contains(QLatin1String("update conflicts with concurrent update"));
}

// Never returns normally, which is why callers with a result can end their catch block with it.
// keyTaken stays false on this path.
void throwFailure(const QSqlError& error) {
  throw DatabaseFailure(error, isTransient(error));
}

}  // namespace rqm::appserver
