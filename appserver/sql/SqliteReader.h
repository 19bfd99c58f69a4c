// Reading a SELECT on SQLite straight into a record packet, through SQLite's own interface: the
// texts go from the database's UTF-8 into the rows without passing through QVariant and UTF-16.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <unordered_map>

#include "host/data/RecordPacket.h"

struct sqlite3_stmt;

namespace rqm::appserver {

// The SQLite statements of one connection, prepared once; finalized with the cache, which must
// go before its connection closes.
class SqliteStatements {
 public:
  SqliteStatements() = default;
  SqliteStatements(const SqliteStatements&) = delete;
  SqliteStatements& operator=(const SqliteStatements&) = delete;
  ~SqliteStatements() { clear(); }
  sqlite3_stmt*& operator[](const QString& text) { return statements_[text]; }
  size_t size() const { return statements_.size(); }
  void clear();

 private:
  std::unordered_map<QString, sqlite3_stmt*> statements_;
};

// Runs `statement` with `values` bound positionally on the SQLite connection `db` and reads its
// rows into a packet of `fields`; `columnOf[i]` is the column of field i, or -1 for a null field.
// Throws DatabaseFailure.
RecordPacket readSqlitePacket(QSqlDatabase& db, SqliteStatements& statements,
                              const QString& statement, const QVariantList& values,
                              const FieldDefs& fields, const QList<int>& columnOf);
// The same, handing each row to `each` as it is read instead of keeping it.
void readSqliteRows(QSqlDatabase& db, SqliteStatements& statements, const QString& statement,
                    const QVariantList& values, const FieldDefs& fields, const QList<int>& columnOf,
                    const std::function<void(const Row&)>& each);

}  // namespace rqm::appserver
