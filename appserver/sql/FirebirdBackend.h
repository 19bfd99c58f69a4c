// Firebird through its own client interface (FirebirdStatements.h): statements prepared once
// per connection, reads in one shared read-only transaction, writing transactions that nest.
#pragma once

#include "appserver/sql/SqlBackend.h"
#include "host/db/FirebirdStatements.h"

namespace rqm::appserver {

namespace firebird = db::firebird;

class FirebirdBackend : public SqlBackend {
 public:
  explicit FirebirdBackend(firebird::Connection& connection) : connection_(connection) {}

  Statement run(const QString& statement, const QVariantList& values) override;
  // Reads the columns as the client library holds them: texts, numbers and time stamps go into
  // the rows without a QVariant or a time-zone lookup on the way.
  void forEachRow(const QString& statement, const QVariantList& values, const FieldDefs& fields,
                  const RowSources& sources, const EachRow& each) override;
  void begin() override;
  void commit() override;
  void rollback() override;
  bool nestsTransactions() const override { return true; }

 private:
  firebird::Connection& connection_;
};

}  // namespace rqm::appserver
