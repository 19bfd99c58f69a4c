/*
 * Runs statements through Firebird cursors and fills packet rows from the raw column buffers,
 * falling back to QVariant conversion where a column's kind and its field's type differ. Client
 * errors in run, forEachRow, begin and commit leave as DatabaseFailure, whose transient flag tells
 * Sql::inTransaction whether to run the work again. Rows are handed on one by one as the cursor
 * advances.
 */
#include "appserver/sql/FirebirdBackend.h"

#include "appserver/sql/DatabaseFailure.h"
#include "appserver/sql/Sql.h"

namespace rqm::appserver {

namespace {

class FirebirdRows : public StatementRows {
 public:
  explicit FirebirdRows(firebird::Cursor cursor) : cursor_(std::move(cursor)) {}
  bool next() override {
    try {
      return cursor_.next();
    } catch (const firebird::Error& e) {
      throwFailure(e.error);
    }
  }
  QVariant value(int index) const override {
    try {
      return cursor_.value(index);
    } catch (const firebird::Error& e) {
      // Marked as not transient, so inside Sql::inTransaction a failed column read ends the work
      // at once instead of repeating it.
      throw DatabaseFailure(e.error, false);
    }
  }
  int rowsAffected() const override { return cursor_.rowsAffected(); }

 private:
  firebird::Cursor cursor_;
};

}  // namespace

Statement FirebirdBackend::run(const QString& statement, const QVariantList& values) {
  try {
    return Statement(std::make_unique<FirebirdRows>(connection_.run(statement, values)));
  } catch (const firebird::Error& e) {
    throwFailure(e.error);
  }
}

namespace {

// A column whose kind matches the field type is added directly and returns; a mismatch breaks out
// of the switch to the general conversion. A Number column feeding an ftString field, for example,
// becomes a QVariant, then text through Sql::readable.
void addValue(RowBuilder& row, const FieldDef& field, const firebird::Cursor& cursor, int column) {
  using Kind = firebird::RawColumn::Kind;
  const firebird::RawColumn raw = cursor.raw(column);
  switch (raw.kind) {
    case Kind::Null:
      return row.addNull();
    case Kind::Text:
      if (field.type == TFieldType::ftString) return addStoredText(row, field, raw.text, raw.size);
      break;
    case Kind::Number:
      if (field.type == TFieldType::ftFloat) return row.addNumber(raw.number);
      break;
    case Kind::Stamp:
      if (field.type == TFieldType::ftDateTime) return row.addDateTimeStamp(raw.stamp);
      break;
    case Kind::Other:
      break;
  }
  // Any other pairing converts as every backend does (SqlBackend::forEachRow).
  const QVariant value = Sql::readable(field.type, cursor.value(column));
  // Also reached by a value that readable could not turn into the field's type, such as text that
  // holds no date.
  if (!value.isValid()) return row.addNull();
  switch (field.type) {
    case TFieldType::ftString:
      return row.addText(value.toString());
    case TFieldType::ftFloat:
      return row.addNumber(value.toDouble());
    case TFieldType::ftDateTime:
      return row.addDateTime(value.toDateTime());
  }
}

}  // namespace

void FirebirdBackend::forEachRow(const QString& statement, const QVariantList& values,
                                 const FieldDefs& fields, const RowSources& sources,
                                 const EachRow& each) {
  try {
    firebird::Cursor cursor = connection_.run(statement, values);
    RowBuilder row(fields);
    const auto lookups = sources.lookupsByField(fields.size());
    while (cursor.next()) {
      for (int i = 0; i < fields.size(); ++i) {
        // A lookup takes precedence over columnOf, so for a looked-up field the columnOf entry is
        // not consulted.
        if (const LookedUpField* l = lookups[size_t(i)]) {
          const firebird::RawColumn key = cursor.raw(l->keyColumn);
          if (key.kind == firebird::RawColumn::Kind::Text) {
            addLookedUp(row, fields[i], *l, key.text, key.size);
          } else {
            const QVariant value = cursor.value(l->keyColumn);
            const QByteArray text = value.toString().toUtf8();
            // A null pointer tells addLookedUp that the key is null; an empty key keeps a non-null
            // pointer and is searched for. A numeric key is searched by its text, 42 as "42".
            addLookedUp(row, fields[i], *l, value.isNull() ? nullptr : text.constData(),
                        text.size());
          }
        } else if (sources.columnOf[i] < 0) {
          row.addNull();
        } else {
          addValue(row, fields[i], cursor, sources.columnOf[i]);
        }
      }
      each(row.take());
    }
  } catch (const firebird::Error& e) {
    throwFailure(e.error);
  }
}

void FirebirdBackend::begin() {
  try {
    connection_.beginWrite();
  } catch (const firebird::Error& e) {
    throwFailure(e.error);
  }
}

void FirebirdBackend::commit() {
  try {
    connection_.commitWrite();
  } catch (const firebird::Error& e) {
    // The rollback has to happen here: inTransaction clears its begun flag before it calls commit,
    // so it will not roll back after a failed one.
    connection_.rollbackWrite();
    throwFailure(e.error);
  }
}

void FirebirdBackend::rollback() {
  connection_.rollbackWrite();
}

}  // namespace rqm::appserver
