/*
 * Puts one interface over the database backends: the constructor picks a backend, and statements,
 * row reading and transactions all go through it. Values pass through bindable on the way in and
 * readable on the way out, so callers deal in field types rather than in each dialect's forms.
 * inTransaction repeats the work on transient failures, so that work must be fit to run more than
 * once.
 */
#include "appserver/sql/Sql.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <mutex>

#include "appserver/observe/CurrentCall.h"
#include "appserver/sql/DatabaseFailure.h"
#include "appserver/sql/FirebirdBackend.h"
#include "appserver/sql/QtSqlBackend.h"
#include "appserver/sql/SqliteBackend.h"

namespace rqm::appserver {

namespace {

// The one place where the database decides how statements run.
std::unique_ptr<SqlBackend> backendFor(QSqlDatabase& db, db::Dialect dialect, StatementCache* cache,
                                       WriterQueue* writer) {
  if (dialect == db::Dialect::Sqlite) return std::make_unique<SqliteBackend>(db, cache, writer);
  // The client interface needs the cache, which holds the Firebird connection; without one this
  // dialect goes through the Qt driver below.
  if (dialect == db::Dialect::InterBase && cache) {
    try {
      return std::make_unique<FirebirdBackend>(cache->firebird(db));
    } catch (const firebird::Error& e) {
      throwFailure(e.error);
    }
  }
  return std::make_unique<QtSqlBackend>(db);
}

}  // namespace

Sql::Sql(QSqlDatabase& db, db::Dialect dialect, StatementCache* cache, WriterQueue* writer)
    : db_(db), dialect_(dialect), backend_(backendFor(db, dialect, cache, writer)) {}

QVariant Sql::bindable(TFieldType type, const QVariant& value) const {
  switch (type) {
    case TFieldType::ftString: {
      const QString text = value.toString();
      // A null that still carries its type, so the driver knows what kind of parameter it binds.
      return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    }
    case TFieldType::ftFloat:
      return value.isValid() ? QVariant(value.toDouble()) : QVariant(QMetaType::fromType<double>());
    case TFieldType::ftDateTime: {
      const QDateTime dt = value.toDateTime();
      if (!dt.isValid()) return backend_->missingDateTime();
      // Stored to the second: what every dialect keeps.
      return backend_->storedDateTime(
          QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute(), dt.time().second())));
    }
  }
  return value;
}

RecordPacket Sql::readPacket(const QString& statement, const QVariantList& values,
                             const FieldDefs& fields, const QList<int>& columnOf) {
  RecordPacket packet;
  packet.fields = fields;
  backend_->forEachRow(statement, values, fields, RowSources{columnOf, {}},
                       [&packet](const Row& row) { packet.rows.append(row); });
  return packet;
}

void Sql::writePacket(const QString& statement, const QVariantList& values, const FieldDefs& fields,
                      const RowSources& sources, QByteArray& out) {
  PacketWriter writer(out, fields);
  backend_->forEachRow(statement, values, fields, sources, [&](const Row& row) {
    writer.add(row);
    // Tested after a whole row, so a chunk can exceed chunkBytes_ by part of a row. With 262144, a
    // row that takes `out` from 262000 to 262400 bytes sends all 262400. What finish adds stays in
    // `out` for the caller.
    if (sink_ && out.size() >= chunkBytes_) {
      sink_->send(out);
      sentToSink_ = true;
      out.truncate(0);  // keeps its capacity: the next chunk needs no new allocation
    }
  });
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
      // 19 characters cover "2024-03-05T14:07:09", leaving out fractions and zone. If they do not
      // parse, the first 10 are tried as a date at midnight; if that fails too, the result is an
      // invalid QVariant, read as null.
      QDateTime dt = QDateTime::fromString(text.left(19), Qt::ISODate);
      if (!dt.isValid()) dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
      return dt.isValid() ? QVariant(dt) : QVariant();
    }
  }
  return value;
}

void Sql::inTransaction(const std::function<void()>& work) {
  constexpr int kAttempts = 25;
  WriterQueue* const writer = backend_->writer();
  for (int attempt = 1;; ++attempt) {
    // Declared inside the loop, so each attempt takes the lock anew and every way out of the
    // attempt releases it.
    std::unique_lock<WriterQueue> writing;
    if (writer) {
      QElapsedTimer waiting;
      waiting.start();
      writing = std::unique_lock(*writer);
      observe::noteWriterWait(double(waiting.nsecsElapsed()) / 1e9);
    }
    bool begun = false;
    try {
      backend_->begin();
      begun = true;
      work();
      // `begun` is true only while a rollback is this function's job; a backend whose commit fails
      // cleans up by itself, as FirebirdBackend::commit does.
      begun = false;
      backend_->commit();
      if (writer) backend_->afterCommit();
      return;
    } catch (const DatabaseFailure& failure) {
      if (begun) backend_->rollback();
      if (!failure.transient() || attempt == kAttempts) throw;
      // Released before the sleep, so other writers can go ahead meanwhile.
      if (writing) writing.unlock();
      // Spread the retries of clients that collided (another process on the same file, a
      // Firebird update conflict), so they do not collide again.
      QThread::msleep(QRandomGenerator::global()->bounded(2, 10) * std::min(attempt, 8));
    } catch (...) {
      // Anything but a database failure, a Refusal for instance, undoes the work and is not
      // retried.
      if (begun) backend_->rollback();
      throw;
    }
  }
}

}  // namespace rqm::appserver
