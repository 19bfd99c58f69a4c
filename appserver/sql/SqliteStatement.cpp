/*
 * Keeps prepared statements by their text and runs them in two ways. prepared() hands out the bare
 * statement to a reader that binds, steps and resets it itself; run() wraps one in SqliteRows,
 * binds, takes the first step and returns a Statement that reads the rest. The two ways have
 * separate maps, so a text being read through one does not disturb the same text in the other.
 * Failures from preparing, binding and stepping all go through failSqlite.
 */
#include "appserver/sql/SqliteStatement.h"

#include <sqlite3.h>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <cstring>

#include "appserver/sql/DatabaseFailure.h"

namespace rqm::appserver {

namespace {

sqlite3_stmt* prepare(sqlite3* db, const QString& text, unsigned flags) {
  const QByteArray utf8 = text.toUtf8();
  sqlite3_stmt* statement = nullptr;
  const int code =
      sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), flags, &statement, nullptr);
  if (code != SQLITE_OK) {
    sqlite3_finalize(statement);
    failSqlite(db, code);
  }
  return statement;
}

}  // namespace

// A statement run through SqliteStatements::run: its first step is taken when it runs, the rest
// as it is read. A kept one is reset for its next run when released; an own one is finalized.
class SqliteRows : public StatementRows {
 public:
  SqliteRows(sqlite3* db, sqlite3_stmt* statement, bool kept)
      : db_(db), statement_(statement), kept_(kept) {}
  SqliteRows(const SqliteRows&) = delete;
  SqliteRows& operator=(const SqliteRows&) = delete;
  ~SqliteRows() override {
    if (!kept_) sqlite3_finalize(statement_);
  }

  void start(const QVariantList& values) {
    inUse = true;
    for (int i = 0; i < values.size(); ++i)
      bindSqlite(db_, statement_, i + 1, values[i]);
    pendingRow_ = step();
    // Read at once, because the next write on this connection replaces the count.
    changes_ = sqlite3_changes(db_);
  }

  // start() has already stepped onto the first row, so the first call only hands that row out. For
  // two rows the calls give true (no step), true (a step) and false (a step).
  bool next() override {
    if (pendingRow_) {
      pendingRow_ = false;
      onRow_ = true;
      return true;
    }
    // Once there is no row, no further step is taken: sqlite3_step on a finished statement would
    // start it over, and a write would be done twice.
    onRow_ = onRow_ && step();
    return onRow_;
  }

  QVariant value(int index) const override {
    if (!onRow_) return {};
    // Chosen by how this row's value is stored, not by the column's declared type. Blobs and texts
    // are copied, so they outlive the next step.
    switch (sqlite3_column_type(statement_, index)) {
      case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement_, index)));
      case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement_, index));
      case SQLITE_NULL:
        return {};
      case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, index)),
                          sqlite3_column_bytes(statement_, index));
      default:
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement_, index)),
            sqlite3_column_bytes(statement_, index));
    }
  }

  int rowsAffected() const override { return changes_; }

  void release() override {
    // The result is not looked at: it only repeats the error of the last step, which step() has
    // already thrown.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    pendingRow_ = onRow_ = false;
    inUse = false;
  }

  bool inUse = false;

 private:
  bool step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    failSqlite(db_, code);
  }

  sqlite3* db_;
  sqlite3_stmt* statement_;
  bool kept_;
  bool pendingRow_ = false;
  bool onRow_ = false;
  int changes_ = 0;
};

SqliteStatements::SqliteStatements() = default;

SqliteStatements::~SqliteStatements() {
  clear();
}

void SqliteStatements::clear() {
  for (auto& [text, statement] : read_)
    sqlite3_finalize(statement);
  read_.clear();
  for (auto& [text, rows] : run_)
    rows.reset();
  run_.clear();
}

sqlite3_stmt* SqliteStatements::prepared(sqlite3* db, const QString& text) {
  // This is a reference into the map, where a new text starts as null. A failed prepare takes that
  // entry out again, or size() would count it.
  sqlite3_stmt*& statement = read_[text];
  if (!statement) {
    try {
      statement = prepare(db, text, SQLITE_PREPARE_PERSISTENT);
    } catch (...) {
      read_.erase(text);
      throw;
    }
  }
  return statement;
}

Statement SqliteStatements::run(sqlite3* db, const QString& text, const QVariantList& values) {
  std::unique_ptr<SqliteRows>& kept = run_[text];
  if (!kept) {
    try {
      kept = std::make_unique<SqliteRows>(db, prepare(db, text, SQLITE_PREPARE_PERSISTENT), true);
    } catch (...) {
      run_.erase(text);
      throw;
    }
  }
  // Kept statements are finalized by the cache itself, not by their rows.
  if (!kept->inUse) {
    // Made before start(), so that a failed bind or first step still releases the kept rows.
    // Otherwise inUse would stay true and each later run of this text would be prepared anew.
    Statement running(kept.get());
    kept->start(values);
    return running;
  }
  // The same text may run again while its first run is still read: that one is prepared anew.
  auto own = std::make_unique<SqliteRows>(db, prepare(db, text, 0), false);
  SqliteRows& rows = *own;
  Statement running(std::move(own));
  rows.start(values);
  return running;
}

sqlite3* sqliteHandle(QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
    throw Exception(QStringLiteral("The SQLite connection has no database handle."));
  // The variant holds a sqlite3*, so constData() points to that pointer and not to the database
  // itself.
  return *static_cast<sqlite3* const*>(handle.constData());
}

void failSqlite(sqlite3* db, int code) {
  // An extended code carries its primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
  // 517 & 0xff = 5 is SQLITE_BUSY, so it counts as transient too.
  const int primary = code & 0xff;
  const QSqlError error(QStringLiteral("SQLite"), QString::fromUtf8(sqlite3_errmsg(db)),
                        QSqlError::StatementError, QString::number(primary));
  throw DatabaseFailure(error, primary == SQLITE_BUSY || primary == SQLITE_LOCKED,
                        sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_PRIMARYKEY);
}

void bindSqlite(sqlite3* db, sqlite3_stmt* statement, int index, const QVariant& value) {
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
      case QMetaType::QByteArray: {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because this array is gone at the end of
        // the block, before the statement is stepped.
        const QByteArray bytes = value.toByteArray();
        code = sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
      }
      default: {
        // Date-times as Qt's driver writes them.
        const QByteArray text = value.metaType().id() == QMetaType::QDateTime
                                    ? value.toDateTime().toString(Qt::ISODateWithMs).toUtf8()
                                    : value.toString().toUtf8();
        code = sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                 SQLITE_TRANSIENT);
      }
    }
  }
  if (code != SQLITE_OK) failSqlite(db, code);
}

}  // namespace rqm::appserver
