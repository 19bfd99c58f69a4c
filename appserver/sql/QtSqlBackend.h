// Statements through a Qt SQL driver, prepared for each run, in the driver's transactions: the
// backend of Microsoft SQL Server and Oracle, and of Firebird on a connection that keeps no
// statements.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>

#include "appserver/sql/SqlBackend.h"

namespace rqm::appserver {

class QtSqlBackend : public SqlBackend {
 public:
  explicit QtSqlBackend(QSqlDatabase& db) : db_(db) {}

  Statement run(const QString& statement, const QVariantList& values) override;
  void begin() override;
  void commit() override;
  void rollback() override;

 protected:
  // Binds `values` positionally and runs the prepared `query`; throws DatabaseFailure.
  static void bindAndRun(QSqlQuery& query, const QVariantList& values);

  QSqlDatabase& db_;
};

}  // namespace rqm::appserver
