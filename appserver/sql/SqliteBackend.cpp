#include "appserver/sql/SqliteBackend.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <atomic>

#include "appserver/sql/DatabaseFailure.h"

namespace rqm::appserver {

SqliteBackend::SqliteBackend(QSqlDatabase& db, StatementCache* cache, WriterQueue* writer)
    : QtSqlBackend(db), cache_(cache), writer_(writer) {
  // Statements built for one filter's list sizes would pile up; no statement runs now.
  constexpr size_t kMaxCached = 200;
  if (cache_ && cache_->size() > kMaxCached) cache_->clear();
}

Statement SqliteBackend::run(const QString& statement, const QVariantList& values) {
  if (!cache_) return QtSqlBackend::run(statement, values);
  return cache_->sqlite().run(handle(), statement, values);
}

void SqliteBackend::forEachRow(const QString& statement, const QVariantList& values,
                               const FieldDefs& fields, const RowSources& sources,
                               const EachRow& each) {
  if (!cache_) return QtSqlBackend::forEachRow(statement, values, fields, sources, each);
  readSqliteRows(db_, cache_->sqlite(), statement, values, fields, sources, each);
}

void SqliteBackend::begin() {
  // Take the write lock at once: a deferred transaction that reads first and writes later
  // cannot wait for a concurrent writer and would fail instead.
  SqliteBackend::run(QStringLiteral("BEGIN IMMEDIATE"), {});
}

void SqliteBackend::commit() {
  try {
    SqliteBackend::run(QStringLiteral("COMMIT"), {});
  } catch (const DatabaseFailure&) {
    rollback();
    throw;
  }
}

void SqliteBackend::rollback() {
  try {
    SqliteBackend::run(QStringLiteral("ROLLBACK"), {});
  } catch (const DatabaseFailure&) {
    // Nothing was left to roll back: SQLite ended the transaction on its error.
  }
}

sqlite3* SqliteBackend::handle() {
  if (!handle_) handle_ = sqliteHandle(db_);
  return handle_;
}

void SqliteBackend::afterCommit() {
  // The log grows for as long as every checkpoint finds a reader on it. Now and then, with
  // the writer lock held, wait for the readers of the moment (they are short) so that the next
  // writer starts the log from its beginning; journal_size_limit then cuts the file back.
  // A checkpoint running meanwhile on another connection (WalCheckpointer) makes this one busy
  // at once: it is tried again at the next commit, when little is left to copy.
  constexpr int kCommitsPerCheckpoint = 200;
  static std::atomic<int> commits{0};
  static std::atomic<bool> due{false};
  if (++commits % kCommitsPerCheckpoint == 0) due = true;
  if (!due) return;
  QElapsedTimer took;
  took.start();
  try {
    Statement done = SqliteBackend::run(QStringLiteral("PRAGMA wal_checkpoint(RESTART)"), {});
    // Its first column is 1 where it could not finish. Only one that gave up at once (another
    // checkpoint was running) is tried again at the next commit; one that waited for readers in
    // vain waits for the next turn, so that a long reader does not hold up every commit.
    if (done.next() && done.value(0).toInt() == 0) due = false;
    if (took.nsecsElapsed() > 1'000'000) due = false;
  } catch (const DatabaseFailure&) {
    due = false;  // busy readers: the next turn tries again
  }
}

QVariant SqliteBackend::storedDateTime(const QDateTime& seconds) const {
  // The form SQLite compares as text.
  return seconds.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

}  // namespace rqm::appserver
