#include "appserver/sql/SqliteBackend.h"

#include <QSqlError>
#include <atomic>

namespace rqm::appserver {

SqliteBackend::SqliteBackend(QSqlDatabase& db, StatementCache* cache, WriterQueue* writer)
    : QtSqlBackend(db), cache_(cache), writer_(writer) {
  // Statements built for one filter's list sizes would pile up; no statement runs now.
  constexpr size_t kMaxCached = 200;
  if (cache_ && cache_->size() > kMaxCached) cache_->clear();
}

Statement SqliteBackend::run(const QString& statement, const QVariantList& values) {
  if (!cache_) return QtSqlBackend::run(statement, values);
  CachedQuery& cached = cache_->queries()[statement];
  // The same text may run again while its first run is still read: that one is prepared anew.
  if (cached.inUse) return QtSqlBackend::run(statement, values);
  if (!cached.query) {
    auto query = std::make_unique<QSqlQuery>(db_);
    query->setForwardOnly(true);
    if (!query->prepare(statement)) {
      const QSqlError error = query->lastError();
      cache_->queries().erase(statement);
      throwFailure(error);
    }
    cached.query = std::move(query);
  }
  cached.inUse = true;
  Statement running(&cached);
  bindAndRun(*cached.query, values);
  return running;
}

void SqliteBackend::forEachRow(const QString& statement, const QVariantList& values,
                               const FieldDefs& fields, const QList<int>& columnOf,
                               const EachRow& each) {
  if (!cache_) return QtSqlBackend::forEachRow(statement, values, fields, columnOf, each);
  readSqliteRows(db_, cache_->sqlite(), statement, values, fields, columnOf, each);
}

void SqliteBackend::begin() {
  // Take the write lock at once: a deferred transaction that reads first and writes later
  // cannot wait for a concurrent writer and would fail instead.
  QSqlQuery query(db_);
  if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) throwFailure(query.lastError());
}

void SqliteBackend::commit() {
  QSqlQuery query(db_);
  if (query.exec(QStringLiteral("COMMIT"))) return;
  const QSqlError error = query.lastError();
  rollback();
  throwFailure(error);
}

void SqliteBackend::rollback() {
  QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
}

void SqliteBackend::afterCommit() {
  // The log grows for as long as every checkpoint finds a reader on it. Now and then, with
  // the writer lock held, wait for the readers of the moment (they are short) so that the next
  // writer starts the log from its beginning; journal_size_limit then cuts the file back.
  constexpr int kCommitsPerCheckpoint = 200;
  static std::atomic<int> commits{0};
  if (++commits % kCommitsPerCheckpoint != 0) return;
  QSqlQuery(db_).exec(QStringLiteral("PRAGMA wal_checkpoint(RESTART)"));
}

QVariant SqliteBackend::storedDateTime(const QDateTime& seconds) const {
  // The form SQLite compares as text.
  return seconds.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

}  // namespace rqm::appserver
