/*
 * Runs statements through QSqlQuery and turns its false returns into thrown failures. Each run
 * prepares a query of its own, which the returned Statement then owns.
 */
#include "appserver/sql/QtSqlBackend.h"

#include <QSqlError>

namespace rqm::appserver {

namespace {

class QueryRows : public StatementRows {
 public:
  // Rows are read once from first to last, which spares the driver from caching them.
  explicit QueryRows(QSqlDatabase& db) : query(db) { query.setForwardOnly(true); }
  bool next() override { return query.next(); }
  QVariant value(int index) const override { return query.value(index); }
  int rowsAffected() const override { return query.numRowsAffected(); }

  QSqlQuery query;
};

}  // namespace

void QtSqlBackend::bindAndRun(QSqlQuery& query, const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i)
    query.bindValue(i, values[i]);
  if (!query.exec()) {
    // Copied before finish(), which resets the query.
    const QSqlError error = query.lastError();
    query.finish();
    throwFailure(error);
  }
}

Statement QtSqlBackend::run(const QString& statement, const QVariantList& values) {
  auto rows = std::make_unique<QueryRows>(db_);
  if (!rows->query.prepare(statement)) throwFailure(rows->query.lastError());
  bindAndRun(rows->query, values);
  return Statement(std::move(rows));
}

void QtSqlBackend::begin() {
  if (!db_.transaction()) throwFailure(db_.lastError());
}

void QtSqlBackend::commit() {
  if (db_.commit()) return;
  // Taken before the rollback, which may replace the connection's last error. The caller does not
  // roll back after a failed commit.
  const QSqlError error = db_.lastError();
  db_.rollback();
  throwFailure(error);
}

void QtSqlBackend::rollback() {
  db_.rollback();
}

}  // namespace rqm::appserver
