/*
 * Keeps connections and statement caches in thread-local maps keyed by the ThreadDatabase's id, so
 * threads share no entry and need no lock. connection() reuses the thread's open connection or
 * replaces a closed one; statements() returns the cache kept beside it.
 */
#include "appserver/sql/ThreadDatabase.h"

#include <map>
#include <thread>

#include "host/db/SqlConnection.h"

namespace rqm::appserver {

// Ids are not reused, so a later ThreadDatabase cannot pick up entries a destroyed one left in a
// thread.
std::atomic<quint64> ThreadDatabase::nextId_{1};

namespace {

// The connections this thread opened, by the id of the ThreadDatabase they belong to.
struct ThreadConnections {
  std::map<quint64, QString> names;
  std::map<quint64, QSqlDatabase> open;
  std::map<quint64, StatementCache> statements;
  // Qt expects queries and QSqlDatabase copies to be gone before removeDatabase, hence this order.
  ~ThreadConnections() {
    statements.clear();
    for (auto& [id, db] : open)
      db.close();
    open.clear();
    for (auto& [id, name] : names)
      QSqlDatabase::removeDatabase(name);
  }
};

thread_local ThreadConnections threadConnections;

}  // namespace

ThreadDatabase::ThreadDatabase(db::DatabaseUrl url) : url_(std::move(url)), id_(nextId_++) {}

QSqlDatabase& ThreadDatabase::connection() {
  auto found = threadConnections.open.find(id_);
  if (found != threadConnections.open.end() && found->second.isOpen()) return found->second;
  const QString name =
      QStringLiteral("rqm-appserver-%1-%2")
          .arg(id_)
          .arg(qulonglong(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  // The same teardown order as at thread end; the old name must be free because this thread gets
  // the same one again.
  threadConnections.statements[id_].reset();
  threadConnections.open.erase(id_);
  if (threadConnections.names.count(id_))
    QSqlDatabase::removeDatabase(threadConnections.names[id_]);
  threadConnections.names[id_] = name;
  QSqlDatabase db = db::openConnection(url_, name);
  return threadConnections.open[id_] = db;
}

StatementCache& ThreadDatabase::statements() {
  return threadConnections.statements[id_];
}

}  // namespace rqm::appserver
