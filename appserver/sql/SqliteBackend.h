// SQLite: statements prepared once per connection (through Qt's driver, and through SQLite's
// own interface for the rows of a packet), transactions that take the write lock at once, the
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
                  const QList<int>& columnOf, const EachRow& each) override;
  void begin() override;
  void commit() override;
  void rollback() override;
  void afterCommit() override;
  WriterQueue* writer() const override { return writer_; }

  QVariant storedDateTime(const QDateTime& seconds) const override;
  QVariant missingDateTime() const override { return QVariant(QMetaType::fromType<QString>()); }

 private:
  StatementCache* cache_;
  WriterQueue* writer_;
};

}  // namespace rqm::appserver
