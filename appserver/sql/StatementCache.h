// What one connection keeps across calls: prepared statements (preparing costs more than running
// a short statement) and, on Firebird, the client interface's statements and transactions.
#pragma once

#include <QSqlDatabase>
#include <memory>

#include "appserver/sql/SqlBackend.h"
#include "appserver/sql/SqliteReader.h"
#include "host/db/FirebirdStatements.h"

namespace rqm::appserver {

namespace firebird = db::firebird;

class StatementCache {
 public:
  SqliteStatements& sqlite() { return sqlite_; }
  // On Firebird: the connection's statements and transactions through the client interface,
  // made on first use.
  firebird::Connection& firebird(QSqlDatabase& db) {
    if (!firebird_) firebird_ = std::make_unique<firebird::Connection>(db);
    return *firebird_;
  }
  size_t size() const { return sqlite_.size(); }
  // Forgets the SQLite statements (no statement may be running).
  void clear() { sqlite_.clear(); }
  // Forgets everything made on the connection, before it closes or is opened again.
  void reset() {
    clear();
    firebird_.reset();
  }

 private:
  SqliteStatements sqlite_;
  std::unique_ptr<firebird::Connection> firebird_;
};

}  // namespace rqm::appserver
