/*
 * Reads a SELECT through SQLite's C interface straight into rows. readSqliteRows finds or prepares
 * the statement, binds the values, then steps it and hands over each row as soon as its fields are
 * filled; readSqlitePacket is the same loop with a callback that collects. Texts and date-times
 * have a short path that avoids QString and QDateTime, and a slower one for values the short path
 * refuses.
 */
#include "appserver/sql/SqliteReader.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <QSqlError>
#include <cstring>

#include "appserver/sql/DatabaseFailure.h"
#include "appserver/sql/Sql.h"

namespace rqm::appserver {

namespace {

// The low byte is the primary code: an extended 517 gives 517 & 0xff = 5, SQLITE_BUSY, and so
// counts as transient. sqlite3_errmsg speaks of the latest call on the connection, so this must
// come before another one.
[[noreturn]] void fail(sqlite3* db, int code) {
  const QSqlError error(QStringLiteral("SQLite"), QString::fromUtf8(sqlite3_errmsg(db)),
                        QSqlError::StatementError, QString::number(code & 0xff));
  const int primary = code & 0xff;
  throw DatabaseFailure(error, primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

sqlite3* handleOf(QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  // The variant stores the pointer itself, so constData is the address of a sqlite3*. The cast
  // below checks nothing, hence the test of the type name first.
  if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
    throw Exception(QStringLiteral("The SQLite connection has no database handle."));
  return *static_cast<sqlite3* const*>(handle.constData());
}

void bind(sqlite3* db, sqlite3_stmt* statement, int index, const QVariant& value) {
  int code;
  if (value.isNull() || !value.isValid()) {
    code = sqlite3_bind_null(statement, index);
  } else {
    switch (value.metaType().id()) {
      case QMetaType::Double:
      case QMetaType::Float:
        code = sqlite3_bind_double(statement, index, value.toDouble());
        break;
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::ULongLong:
      case QMetaType::Bool:
        code = sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
      default: {
        // `text` is gone before the statement is stepped; SQLITE_TRANSIENT makes SQLite take its
        // own copy.
        const QByteArray text = value.toString().toUtf8();
        code = sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                 SQLITE_TRANSIENT);
      }
    }
  }
  if (code != SQLITE_OK) fail(db, code);
}

// In ASCII a byte is a character, which lets addColumn compare a byte count with the field size.
// An empty text passes.
bool isAscii(const unsigned char* text, int size) {
  for (int i = 0; i < size; ++i)
    if (text[i] >= 0x80) return false;
  return true;
}

// Does not check bounds: the caller makes sure that the text is long enough. "07" gives 7; after a
// false, `value` is not to be used.
bool digitsAt(const char* text, int from, int count, int& value) {
  value = 0;
  for (int i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// A stored date-time text ("yyyy-MM-dd", then optionally "THH:mm:ss" or " HH:mm:ss", then
// optionally ".zzz") as a record-set stamp, by arithmetic alone: going through a local QDateTime
// would consult the time-zone database for every value.
bool stampOf(const char* text, int size, qint64& stamp) {
  int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
  if (size < 10 || !digitsAt(text, 0, 4, y) || text[4] != '-' || !digitsAt(text, 5, 2, mo) ||
      text[7] != '-' || !digitsAt(text, 8, 2, d))
    return false;
  if (size >= 19) {
    if ((text[10] != 'T' && text[10] != ' ') || !digitsAt(text, 11, 2, h) || text[13] != ':' ||
        !digitsAt(text, 14, 2, mi) || text[16] != ':' || !digitsAt(text, 17, 2, se))
      return false;
    if (size >= 23 && text[19] == '.' && !digitsAt(text, 20, 3, ms)) return false;
  }
  // Digits alone do not make a date: 2024-02-30 gets this far and is refused here, before `stamp`
  // is written.
  const QDate date(y, mo, d);
  const QTime time(h, mi, se, ms);
  if (!date.isValid() || !time.isValid()) return false;
  // Milliseconds from Julian day 0: 2000-01-01 00:00:01 is day 2451545, so 2451545 * 86400000 +
  // 1000 = 211813488001000.
  stamp = date.toJulianDay() * 86'400'000 + time.msecsSinceStartOfDay();
  return true;
}

void addColumn(RowBuilder& row, sqlite3_stmt* statement, int column, const FieldDef& field) {
  if (column < 0 || sqlite3_column_type(statement, column) == SQLITE_NULL) return row.addNull();
  switch (field.type) {
    case TFieldType::ftString: {
      // The text is fetched before its size: the first call may convert the column to UTF-8, and
      // the size must be that of the converted text.
      const auto* text = sqlite3_column_text(statement, column);
      const int size = sqlite3_column_bytes(statement, column);
      // Plain ASCII that fits is copied as it is; anything else is checked and cut as a text.
      if (size <= field.size && isAscii(text, size))
        row.addUtf8(reinterpret_cast<const char*>(text), size);
      else
        row.addText(QString::fromUtf8(reinterpret_cast<const char*>(text), size));
      break;
    }
    case TFieldType::ftFloat:
      row.addNumber(sqlite3_column_double(statement, column));
      break;
    case TFieldType::ftDateTime: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const int size = sqlite3_column_bytes(statement, column);
      qint64 stamp;
      if (stampOf(text, size, stamp)) {
        row.addDateTimeStamp(stamp);
        break;
      }
      const QVariant value = Sql::readable(field.type, QString::fromUtf8(text, size));
      row.addDateTime(value.toDateTime());
      break;
    }
  }
}

}  // namespace

void SqliteStatements::clear() {
  for (auto& [text, statement] : statements_)
    sqlite3_finalize(statement);
  statements_.clear();
}

RecordPacket readSqlitePacket(QSqlDatabase& db, SqliteStatements& statements,
                              const QString& statement, const QVariantList& values,
                              const FieldDefs& fields, const QList<int>& columnOf) {
  RecordPacket packet;
  packet.fields = fields;
  readSqliteRows(db, statements, statement, values, fields, columnOf,
                 [&packet](const Row& row) { packet.rows.append(row); });
  return packet;
}

void readSqliteRows(QSqlDatabase& db, SqliteStatements& statements, const QString& statement,
                    const QVariantList& values, const FieldDefs& fields, const QList<int>& columnOf,
                    const std::function<void(const Row&)>& each) {
  sqlite3* sqlite = handleOf(db);
  // A reference into the kept statements: preparing writes straight to its place there, and a
  // failure leaves null, so that the next call prepares again.
  sqlite3_stmt*& prepared = statements[statement];
  if (!prepared) {
    const QByteArray text = statement.toUtf8();
    const int code = sqlite3_prepare_v3(sqlite, text.constData(), int(text.size()),
                                        SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
    if (code != SQLITE_OK) {
      sqlite3_finalize(prepared);
      prepared = nullptr;
      fail(sqlite, code);
    }
  }
  // Runs on every way out, also when bind, a step or `each` throws. A statement left unreset would
  // keep its read open and refuse the next bindings.
  struct Reset {
    sqlite3_stmt* statement;
    ~Reset() {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  } reset{prepared};

  for (int i = 0; i < values.size(); ++i)
    bind(sqlite, prepared, i + 1, values[i]);

  RowBuilder row(fields);
  while (true) {
    const int code = sqlite3_step(prepared);
    if (code == SQLITE_DONE) break;
    // Rows read before the error have already gone to `each` and are not taken back.
    if (code != SQLITE_ROW) fail(sqlite, code);
    for (int i = 0; i < fields.size(); ++i)
      addColumn(row, prepared, columnOf[i], fields[i]);
    each(row.take());
  }
}

}  // namespace rqm::appserver
