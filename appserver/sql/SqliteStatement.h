// Statements on SQLite through its own interface: prepared once per connection, bound and
// stepped without Qt's SQL layer, whose per-run work costs more than a short statement itself.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <unordered_map>

#include "appserver/sql/SqlBackend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rqm::appserver {

class SqliteRows;

// The SQLite statements of one connection, prepared once; finalized with the cache, which must
// go before its connection closes.
class SqliteStatements {
 public:
  SqliteStatements();
  SqliteStatements(const SqliteStatements&) = delete;
  SqliteStatements& operator=(const SqliteStatements&) = delete;
  ~SqliteStatements();

  // The statement of `text` for reading rows in a packet (SqliteReader.h), prepared on first use.
  sqlite3_stmt* prepared(sqlite3* db, const QString& text);
  // Runs `text` with `values` bound positionally: a statement's first step is taken, so that a
  // write is done and its rows counted when this returns. Throws DatabaseFailure.
  Statement run(sqlite3* db, const QString& text, const QVariantList& values);

  size_t size() const { return read_.size() + run_.size(); }
  void clear();

 private:
  std::unordered_map<QString, sqlite3_stmt*> read_;
  std::unordered_map<QString, std::unique_ptr<SqliteRows>> run_;
};

// The connection's own handle; throws when the connection is not SQLite's.
sqlite3* sqliteHandle(QSqlDatabase& db);
// Throws the connection's last error as a DatabaseFailure: busy and locked are transient.
[[noreturn]] void failSqlite(sqlite3* db, int code);
// Binds `value` at `index` (from 1) as Qt's driver would.
void bindSqlite(sqlite3* db, sqlite3_stmt* statement, int index, const QVariant& value);

}  // namespace rqm::appserver
