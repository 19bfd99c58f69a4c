// SQLite: statements prepared once per connection and run through SQLite's own interface (Qt's
// driver only on a connection that keeps none), transactions that take the write lock at once, the
// server's writers queued in order, dates stored as ISO texts.
#pragma once

#include "appserver/sql/QtSqlBackend.h"
#include "appserver/sql/StatementCache.h"

namespace rqm::appserver {

class SqliteBackend : public QtSqlBackend {
 public:
  // `cache` null: prepare every time; `writer` null: no queue.
  SqliteBackend(QSqlDatabase& db, StatementCache* cache, WriterQueue* writer);

  Statement run(const QString& statement, const QVariantList& values) override;
  void forEachRow(const QString& statement, const QVariantList& values, const FieldDefs& fields,
                  const RowSources& sources, const EachRow& each) override;
  void begin() override;
  void commit() override;
  void rollback() override;
  void afterCommit() override;
  WriterQueue* writer() const override { return writer_; }

  QVariant storedDateTime(const QDateTime& seconds) const override;
  QVariant missingDateTime() const override { return QVariant(QMetaType::fromType<QString>()); }

 private:
  sqlite3* handle();

  StatementCache* cache_;
  sqlite3* handle_ = nullptr;
  WriterQueue* writer_;
};

}  // namespace rqm::appserver
