// Running statements on the module's database with bound parameters, and the values each
// dialect stores.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "appserver/http/AnswerSink.h"
#include "appserver/sql/SqliteReader.h"
#include "appserver/sql/WriterQueue.h"
#include "host/data/FieldTypes.h"
#include "host/data/RecordPacket.h"
#include "host/db/DatabaseUrl.h"
#include "host/db/FirebirdStatements.h"

namespace rqm::appserver {

namespace firebird = db::firebird;

// Prepared statements of one connection, kept across calls: preparing costs more than running
// a short statement.
class StatementCache {
 public:
  struct Entry {
    std::unique_ptr<QSqlQuery> query;
    bool inUse = false;
  };
  std::unordered_map<QString, Entry>& entries() { return entries_; }
  SqliteStatements& sqlite() { return sqlite_; }
  // On Firebird: the connection's statements and transactions through the client interface,
  // made on first use.
  firebird::Connection& firebird(QSqlDatabase& db) {
    if (!firebird_) firebird_ = std::make_unique<firebird::Connection>(db);
    return *firebird_;
  }
  // Forgets the Qt and SQLite statements (no statement may be running).
  void clear() {
    entries_.clear();
    sqlite_.clear();
  }
  // Forgets everything made on the connection, before it closes or is opened again.
  void reset() {
    clear();
    firebird_.reset();
  }

 private:
  std::unordered_map<QString, Entry> entries_;
  SqliteStatements sqlite_;
  std::unique_ptr<firebird::Connection> firebird_;
};

// A statement that has run: read its rows while it lives; it is reset when it goes.
class Statement {
 public:
  Statement(QSqlQuery* cached, StatementCache::Entry* entry) : query_(cached), entry_(entry) {}
  explicit Statement(std::unique_ptr<QSqlQuery> owned)
      : owned_(std::move(owned)), query_(owned_.get()) {}
  explicit Statement(firebird::Cursor cursor) : cursor_(std::move(cursor)) {}
  Statement(Statement&& other) noexcept
      : owned_(std::move(other.owned_)),
        query_(other.query_),
        entry_(other.entry_),
        cursor_(std::move(other.cursor_)) {
    other.query_ = nullptr;
    other.entry_ = nullptr;
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() {
    if (entry_) {
      query_->finish();
      entry_->inUse = false;
    }
  }
  bool next();
  QVariant value(int index) const;
  int numRowsAffected() const {
    return cursor_ ? cursor_->rowsAffected() : query_->numRowsAffected();
  }

 private:
  std::unique_ptr<QSqlQuery> owned_;
  QSqlQuery* query_ = nullptr;
  StatementCache::Entry* entry_ = nullptr;
  std::optional<firebird::Cursor> cursor_;
};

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
  bool nestsTransactions() const { return firebird_ != nullptr; }
  QSqlDatabase& database() { return db_; }

  // Prepares, binds positionally and runs; throws DatabaseFailure.
  Statement run(const QString& statement, const QVariantList& values = {});
  // Runs a SELECT and reads its rows into a packet of `fields`; `columnOf[i]` is the column of
  // field i, or -1 for a field sent as null. On SQLite the rows are read through SQLite itself.
  RecordPacket readPacket(const QString& statement, const QVariantList& values,
                          const FieldDefs& fields, const QList<int>& columnOf);
  // The same rows written as a data packet onto `out`, one at a time, none of them kept. With
  // an answer sink (streamTo) `out` goes to it whenever it holds a chunk, and starts again empty.
  void writePacket(const QString& statement, const QVariantList& values, const FieldDefs& fields,
                   const QList<int>& columnOf, QByteArray& out);
  // Sends long answers in chunks of `chunkBytes` to `sink` (null: none; the answer is built
  // whole). Only for a call whose answer is `out` itself, with nothing after it to replace.
  void streamTo(AnswerSink* sink, qsizetype chunkBytes) {
    sink_ = sink;
    chunkBytes_ = chunkBytes;
  }

  // The value to bind for a field of the given type: empty texts become null, date-times the
  // dialect's form.
  QVariant bindable(TFieldType type, const QVariant& value) const;
  // A column value read back as the field type's QVariant (null: invalid).
  static QVariant readable(TFieldType type, const QVariant& value);

  // Runs `work` in one transaction, again (up to a few times) when the database reports a
  // conflict with a concurrent transaction. On SQLite the writer lock is held from before the
  // transaction begins until it ends, and the write-ahead log is checkpointed now and then.
  void inTransaction(const std::function<void()>& work);

 private:
  [[noreturn]] void fail(const QSqlError& error) const;
  void begin();
  void end(bool commit);
  void checkpointNowAndThen();

  QSqlDatabase& db_;
  db::Dialect dialect_;
  StatementCache* cache_;
  WriterQueue* writer_;
  firebird::Connection* firebird_ = nullptr;
  AnswerSink* sink_ = nullptr;
  qsizetype chunkBytes_ = 0;
};

}  // namespace rqm::appserver
