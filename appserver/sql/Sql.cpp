#include "appserver/sql/Sql.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>
#include <atomic>

#include "appserver/rpc/Refusal.h"

namespace rqm::appserver {

namespace {

const QString kSqliteDateTime = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

bool isTransient(const QSqlError& error) {
  const QString code = error.nativeErrorCode();
  // SQLite: 5 busy, 6 locked; Firebird: lock conflict and deadlock; MSSQL: 1205 deadlock victim;
  // Oracle: ORA-00060 deadlock, ORA-08177 serialization.
  static const QStringList transientCodes{QStringLiteral("5"),         QStringLiteral("6"),
                                          QStringLiteral("335544345"), QStringLiteral("335544336"),
                                          QStringLiteral("335544878"), QStringLiteral("1205"),
                                          QStringLiteral("60"),        QStringLiteral("8177")};
  if (transientCodes.contains(code)) return true;
  const QString text = error.text().toLower();
  return text.contains(QLatin1String("database is locked")) ||
         text.contains(QLatin1String("deadlock")) ||
         text.contains(QLatin1String("lock conflict")) ||
         text.contains(QLatin1String("update conflicts with concurrent update"));
}

void addValue(RowBuilder& builder, TFieldType type, const QVariant& value) {
  if (value.isNull() || !value.isValid()) {
    builder.addNull();
    return;
  }
  switch (type) {
    case TFieldType::ftString:
      builder.addText(value.toString());
      break;
    case TFieldType::ftFloat:
      builder.addNumber(value.toDouble());
      break;
    case TFieldType::ftDateTime:
      builder.addDateTime(Sql::readable(type, value).toDateTime());
      break;
  }
}

// Hands each row of a statement that has run to `each`, as a row of `fields`.
void readRows(Statement& query, const FieldDefs& fields, const QList<int>& columnOf,
              const std::function<void(const Row&)>& each) {
  RowBuilder builder(fields);
  while (query.next()) {
    for (int i = 0; i < fields.size(); ++i) {
      if (columnOf[i] < 0)
        builder.addNull();
      else
        addValue(builder, fields[i].type, query.value(columnOf[i]));
    }
    each(builder.take());
  }
}

}  // namespace

void Sql::fail(const QSqlError& error) const {
  throw DatabaseFailure(error, isTransient(error));
}

bool Statement::next() {
  if (!cursor_) return query_->next();
  try {
    return cursor_->next();
  } catch (const firebird::Error& e) {
    throw DatabaseFailure(e.error, isTransient(e.error));
  }
}

QVariant Statement::value(int index) const {
  if (!cursor_) return query_->value(index);
  try {
    return cursor_->value(index);
  } catch (const firebird::Error& e) {
    throw DatabaseFailure(e.error, false);
  }
}

Sql::Sql(QSqlDatabase& db, db::Dialect dialect, StatementCache* cache, WriterQueue* writer)
    : db_(db), dialect_(dialect), cache_(cache), writer_(writer) {
  if (cache_ && dialect_ == db::Dialect::InterBase) {
    try {
      firebird_ = &cache_->firebird(db_);
    } catch (const firebird::Error& e) {
      fail(e.error);
    }
  }
  // Statements built for one filter's list sizes would pile up; no statement runs now.
  constexpr size_t kMaxCached = 200;
  if (cache_ && cache_->entries().size() + cache_->sqlite().size() > kMaxCached) cache_->clear();
}

Statement Sql::run(const QString& statement, const QVariantList& values) {
  if (firebird_) {
    try {
      return Statement(firebird_->run(statement, values));
    } catch (const firebird::Error& e) {
      fail(e.error);
    }
  }
  const auto bindAndRun = [&](QSqlQuery& query) {
    for (int i = 0; i < values.size(); ++i)
      query.bindValue(i, values[i]);
    if (!query.exec()) {
      const QSqlError error = query.lastError();
      query.finish();
      fail(error);
    }
  };
  // Other Qt drivers tie a prepared statement to the transaction it was prepared in.
  if (cache_ && dialect_ == db::Dialect::Sqlite) {
    StatementCache::Entry& entry = cache_->entries()[statement];
    if (!entry.inUse) {
      if (!entry.query) {
        auto query = std::make_unique<QSqlQuery>(db_);
        query->setForwardOnly(true);
        if (!query->prepare(statement)) {
          const QSqlError error = query->lastError();
          cache_->entries().erase(statement);
          fail(error);
        }
        entry.query = std::move(query);
      }
      entry.inUse = true;
      Statement running(entry.query.get(), &entry);
      bindAndRun(*entry.query);
      return running;
    }
  }
  auto query = std::make_unique<QSqlQuery>(db_);
  query->setForwardOnly(true);
  if (!query->prepare(statement)) fail(query->lastError());
  bindAndRun(*query);
  return Statement(std::move(query));
}

QVariant Sql::bindable(TFieldType type, const QVariant& value) const {
  switch (type) {
    case TFieldType::ftString: {
      const QString text = value.toString();
      return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    }
    case TFieldType::ftFloat:
      return value.isValid() ? QVariant(value.toDouble()) : QVariant(QMetaType::fromType<double>());
    case TFieldType::ftDateTime: {
      const QDateTime dt = value.toDateTime();
      if (!dt.isValid())
        return dialect_ == db::Dialect::Sqlite ? QVariant(QMetaType::fromType<QString>())
                                               : QVariant(QMetaType::fromType<QDateTime>());
      // Stored to the second: the form SQLite compares as text, and what every dialect keeps.
      const QDateTime seconds(dt.date(),
                              QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
      if (dialect_ == db::Dialect::Sqlite) return seconds.toString(kSqliteDateTime);
      return seconds;
    }
  }
  return value;
}

RecordPacket Sql::readPacket(const QString& statement, const QVariantList& values,
                             const FieldDefs& fields, const QList<int>& columnOf) {
  if (dialect_ == db::Dialect::Sqlite && cache_)
    return readSqlitePacket(db_, cache_->sqlite(), statement, values, fields, columnOf);
  Statement query = run(statement, values);
  RecordPacket packet;
  packet.fields = fields;
  readRows(query, fields, columnOf, [&packet](const Row& row) { packet.rows.append(row); });
  return packet;
}

void Sql::writePacket(const QString& statement, const QVariantList& values, const FieldDefs& fields,
                      const QList<int>& columnOf, QByteArray& out) {
  PacketWriter writer(out, fields);
  const auto add = [&](const Row& row) {
    writer.add(row);
    if (sink_ && out.size() >= chunkBytes_) {
      sink_->send(out);
      out.truncate(0);  // keeps its capacity: the next chunk needs no new allocation
    }
  };
  if (dialect_ == db::Dialect::Sqlite && cache_) {
    readSqliteRows(db_, cache_->sqlite(), statement, values, fields, columnOf, add);
  } else {
    Statement query = run(statement, values);
    readRows(query, fields, columnOf, add);
  }
  writer.finish();
}

QVariant Sql::readable(TFieldType type, const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  switch (type) {
    case TFieldType::ftString:
      return value.toString();
    case TFieldType::ftFloat:
      return value.toDouble();
    case TFieldType::ftDateTime: {
      if (value.metaType().id() == QMetaType::QDateTime) return value.toDateTime();
      if (value.metaType().id() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
      const QString text = value.toString();
      if (text.isEmpty()) return {};
      QDateTime dt = QDateTime::fromString(text.left(19), Qt::ISODate);
      if (!dt.isValid()) dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
      return dt.isValid() ? QVariant(dt) : QVariant();
    }
  }
  return value;
}

void Sql::begin() {
  if (dialect_ == db::Dialect::Sqlite) {
    // Take the write lock at once: a deferred transaction that reads first and writes later
    // cannot wait for a concurrent writer and would fail instead.
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) fail(query.lastError());
    return;
  }
  if (firebird_) {
    try {
      firebird_->beginWrite();
    } catch (const firebird::Error& e) {
      fail(e.error);
    }
    return;
  }
  if (!db_.transaction()) fail(db_.lastError());
}

void Sql::end(bool commit) {
  if (dialect_ == db::Dialect::Sqlite) {
    QSqlQuery query(db_);
    if (query.exec(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")) || !commit)
      return;
    const QSqlError error = query.lastError();
    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    fail(error);
  }
  if (firebird_) {
    if (!commit) {
      firebird_->rollbackWrite();
      return;
    }
    try {
      firebird_->commitWrite();
    } catch (const firebird::Error& e) {
      firebird_->rollbackWrite();
      fail(e.error);
    }
    return;
  }
  if (!commit) {
    db_.rollback();
    return;
  }
  if (!db_.commit()) {
    const QSqlError error = db_.lastError();
    db_.rollback();
    fail(error);
  }
}

void Sql::checkpointNowAndThen() {
  // The log grows for as long as every checkpoint finds a reader on it. Now and then, with
  // the writer lock held, wait for the readers of the moment (they are short) so that the next
  // writer starts the log from its beginning; journal_size_limit then cuts the file back.
  constexpr int kCommitsPerCheckpoint = 200;
  static std::atomic<int> commits{0};
  if (++commits % kCommitsPerCheckpoint != 0) return;
  QSqlQuery(db_).exec(QStringLiteral("PRAGMA wal_checkpoint(RESTART)"));
}

void Sql::inTransaction(const std::function<void()>& work) {
  constexpr int kAttempts = 25;
  const bool serialized = dialect_ == db::Dialect::Sqlite && writer_;
  for (int attempt = 1;; ++attempt) {
    std::unique_lock<WriterQueue> writing;
    if (serialized) writing = std::unique_lock(*writer_);
    bool begun = false;
    try {
      begin();
      begun = true;
      work();
      begun = false;
      end(true);
      if (serialized) checkpointNowAndThen();
      return;
    } catch (const DatabaseFailure& failure) {
      if (begun) end(false);
      if (!failure.transient() || attempt == kAttempts) throw;
      if (writing) writing.unlock();
      // Spread the retries of clients that collided (another process on the same file, a
      // Firebird update conflict), so they do not collide again.
      QThread::msleep(QRandomGenerator::global()->bounded(2, 10) * std::min(attempt, 8));
    } catch (...) {
      if (begun) end(false);
      throw;
    }
  }
}

}  // namespace rqm::appserver
