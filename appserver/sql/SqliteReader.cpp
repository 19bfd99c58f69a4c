/*
 * Steps a kept SELECT and hands on one Row per result row. readSqliteRows does the work: it takes
 * the prepared statement from the cache, binds the values and fills each row's fields in order,
 * through addLookedUp where a field has a lookup and through addColumn otherwise. readSqlitePacket
 * runs the same loop with a callback that collects the rows.
 */
#include "appserver/sql/SqliteReader.h"

#include <sqlite3.h>

#include "appserver/sql/Sql.h"

namespace rqm::appserver {

namespace {

// Reads exactly `count` digits without looking at the text's length, so the caller checks the size
// first.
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
  const QDate date(y, mo, d);
  const QTime time(h, mi, se, ms);
  if (!date.isValid() || !time.isValid()) return false;
  // Milliseconds counted from Julian day 0: 1970-01-01T00:00:01 falls on day 2440588, so the stamp
  // is 2440588 * 86400000 + 1000 = 210866803201000.
  stamp = date.toJulianDay() * 86'400'000 + time.msecsSinceStartOfDay();
  return true;
}

void addColumn(RowBuilder& row, sqlite3_stmt* statement, int column, const FieldDef& field) {
  // The test for -1 comes first, as SQLite has no column of that number to ask about.
  if (column < 0 || sqlite3_column_type(statement, column) == SQLITE_NULL) return row.addNull();
  switch (field.type) {
    case TFieldType::ftString: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      addStoredText(row, field, text, sqlite3_column_bytes(statement, column));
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
      // A text that is not in the stored form, or that names no real day or time, such as
      // 2024-02-30, is left to Sql::readable.
      const QVariant value = Sql::readable(field.type, QString::fromUtf8(text, size));
      row.addDateTime(value.toDateTime());
      break;
    }
  }
}

}  // namespace

RecordPacket readSqlitePacket(QSqlDatabase& db, SqliteStatements& statements,
                              const QString& statement, const QVariantList& values,
                              const FieldDefs& fields, const QList<int>& columnOf) {
  RecordPacket packet;
  packet.fields = fields;
  readSqliteRows(db, statements, statement, values, fields, RowSources{columnOf, {}},
                 [&packet](const Row& row) { packet.rows.append(row); });
  return packet;
}

void readSqliteRows(QSqlDatabase& db, SqliteStatements& statements, const QString& statement,
                    const QVariantList& values, const FieldDefs& fields, const RowSources& sources,
                    const std::function<void(const Row&)>& each) {
  sqlite3* sqlite = sqliteHandle(db);
  sqlite3_stmt* prepared = statements.prepared(sqlite, statement);
  // Declared before the binding, so that a failed bind, a failed step or an exception from `each`
  // also leaves the kept statement reset. One left in mid-read would hold its read lock and refuse
  // the next binding.
  struct Reset {
    sqlite3_stmt* statement;
    ~Reset() {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  } reset{prepared};

  for (int i = 0; i < values.size(); ++i)
    bindSqlite(sqlite, prepared, i + 1, values[i]);

  RowBuilder row(fields);
  const auto lookups = sources.lookupsByField(fields.size());
  while (true) {
    const int code = sqlite3_step(prepared);
    if (code == SQLITE_DONE) break;
    if (code != SQLITE_ROW) failSqlite(sqlite, code);
    for (int i = 0; i < fields.size(); ++i) {
      if (const LookedUpField* l = lookups[size_t(i)]) {
        // The type is asked before the text, since sqlite3_column_text may convert the value and
        // the type is undefined after that. The byte count is asked after the text, so that it
        // measures the converted one.
        const bool isNull = sqlite3_column_type(prepared, l->keyColumn) == SQLITE_NULL;
        const auto* key =
            reinterpret_cast<const char*>(sqlite3_column_text(prepared, l->keyColumn));
        addLookedUp(row, fields[i], *l, isNull ? nullptr : key,
                    sqlite3_column_bytes(prepared, l->keyColumn));
      } else {
        addColumn(row, prepared, sources.columnOf[i], fields[i]);
      }
    }
    each(row.take());
  }
}

}  // namespace rqm::appserver
