// Running statements on the module's database with bound parameters, and the values each
// dialect stores, through the backend of the connection's database (SqlBackend.h).
#pragma once

#include <QSqlDatabase>
#include <QVariant>
#include <functional>
#include <memory>

#include "appserver/http/AnswerSink.h"
#include "appserver/sql/SqlBackend.h"
#include "appserver/sql/StatementCache.h"
#include "appserver/sql/WriterQueue.h"
#include "host/data/FieldTypes.h"
#include "host/data/RecordPacket.h"
#include "host/db/DatabaseUrl.h"

namespace rqm::appserver {

class Sql {
 public:
  // `cache`: the connection's prepared statements; null: prepare every time. `writer`: the lock
  // that serializes this server's writing transactions on SQLite; null: none.
  // On Firebird with a cache, statements go through the client interface (FirebirdStatements.h).
  Sql(QSqlDatabase& db, db::Dialect dialect, StatementCache* cache = nullptr,
      WriterQueue* writer = nullptr);
  Sql(const Sql&) = delete;
  Sql& operator=(const Sql&) = delete;

  db::Dialect dialect() const { return dialect_; }
  // Whether inTransaction inside inTransaction runs a transaction of its own beside the outer.
  bool nestsTransactions() const { return backend_->nestsTransactions(); }
  QSqlDatabase& database() { return db_; }
  // Whether this server's writing transactions wait for one another here (SQLite).
  bool queuesWriters() const { return backend_->writer() != nullptr; }

  // Prepares, binds positionally and runs; throws DatabaseFailure.
  Statement run(const QString& statement, const QVariantList& values = {}) {
    return backend_->run(statement, values);
  }
  // Runs a SELECT and reads its rows into a packet of `fields`; `columnOf[i]` is the column of
  // field i, or -1 for a field sent as null. On SQLite the rows are read through SQLite itself.
  RecordPacket readPacket(const QString& statement, const QVariantList& values,
                          const FieldDefs& fields, const QList<int>& columnOf);
  // The same rows written as a data packet onto `out`, one at a time, none of them kept. With
  // an answer sink (streamTo) `out` goes to it whenever it holds a chunk, and starts again empty.
  void writePacket(const QString& statement, const QVariantList& values, const FieldDefs& fields,
                   const QList<int>& columnOf, QByteArray& out) {
    writePacket(statement, values, fields, RowSources{columnOf, {}}, out);
  }
  // The same, with fields that are looked up by the text of another column.
  void writePacket(const QString& statement, const QVariantList& values, const FieldDefs& fields,
                   const RowSources& sources, QByteArray& out);
  // Sends long answers in chunks of `chunkBytes` to `sink` (null: none; the answer is built
  // whole). Only for a call whose answer is `out` itself, with nothing after it to replace.
  void streamTo(AnswerSink* sink, qsizetype chunkBytes) {
    sink_ = sink;
    chunkBytes_ = chunkBytes;
  }
  // Whether part of the answer went to the sink already (what `out` holds is only its rest).
  bool sentToSink() const { return sentToSink_; }

  // The value to bind for a field of the given type: empty texts become null, date-times the
  // dialect's form.
  QVariant bindable(TFieldType type, const QVariant& value) const;
  // A column value read back as the field type's QVariant (null: invalid).
  static QVariant readable(TFieldType type, const QVariant& value);

  // Runs `work` in one transaction, again (up to a few times) when the database reports a
  // conflict with a concurrent transaction. Where the backend has a writer lock (SQLite) it is
  // held from before the transaction begins until it ends.
  void inTransaction(const std::function<void()>& work);

 private:
  QSqlDatabase& db_;
  db::Dialect dialect_;
  std::unique_ptr<SqlBackend> backend_;
  AnswerSink* sink_ = nullptr;
  qsizetype chunkBytes_ = 0;
  bool sentToSink_ = false;
};

}  // namespace rqm::appserver
