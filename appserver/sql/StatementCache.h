// What one connection keeps across calls: prepared statements (preparing costs more than running
// a short statement) and, on Firebird, the client interface's statements and transactions.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>
#include <unordered_map>

#include "appserver/sql/SqlBackend.h"
#include "appserver/sql/SqliteReader.h"
#include "host/db/FirebirdStatements.h"

namespace rqm::appserver {

namespace firebird = db::firebird;

// A prepared Qt statement kept for the next run of the same text; one run at a time.
class CachedQuery : public StatementRows {
 public:
  bool next() override { return query->next(); }
  QVariant value(int index) const override { return query->value(index); }
  int rowsAffected() const override { return query->numRowsAffected(); }
  void release() override {
    query->finish();
    inUse = false;
  }

  std::unique_ptr<QSqlQuery> query;
  bool inUse = false;
};

class StatementCache {
 public:
  std::unordered_map<QString, CachedQuery>& queries() { return queries_; }
  SqliteStatements& sqlite() { return sqlite_; }
  // On Firebird: the connection's statements and transactions through the client interface,
  // made on first use.
  firebird::Connection& firebird(QSqlDatabase& db) {
    if (!firebird_) firebird_ = std::make_unique<firebird::Connection>(db);
    return *firebird_;
  }
  size_t size() const { return queries_.size() + sqlite_.size(); }
  // Forgets the Qt and SQLite statements (no statement may be running).
  void clear() {
    queries_.clear();
    sqlite_.clear();
  }
  // Forgets everything made on the connection, before it closes or is opened again.
  void reset() {
    clear();
    firebird_.reset();
  }

 private:
  std::unordered_map<QString, CachedQuery> queries_;
  SqliteStatements sqlite_;
  std::unique_ptr<firebird::Connection> firebird_;
};

}  // namespace rqm::appserver
