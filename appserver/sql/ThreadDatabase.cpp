/*
 * Gives each thread its own connection and prepared statements, kept in a thread_local table under
 * the id of the ThreadDatabase, and on SQLite one further connection that writes the grouped
 * transactions. connection() opens or replaces the calling thread's entry, and statements()
 * returns the cache that belongs to it. A thread's entries stay until the thread ends, even when
 * their ThreadDatabase has gone before.
 */
#include "appserver/sql/ThreadDatabase.h"

#include <map>
#include <thread>

#include "appserver/sql/SqliteStatement.h"
#include "host/db/SqlConnection.h"

namespace rqm::appserver {

// Ids count upwards and are not reused, so a new ThreadDatabase cannot pick up connections that a
// thread still keeps for one that is gone.
std::atomic<quint64> ThreadDatabase::nextId_{1};

namespace {

// The connections this thread opened, by the id of the ThreadDatabase they belong to.
struct ThreadConnections {
  std::map<quint64, QString> names;
  std::map<quint64, QSqlDatabase> open;
  std::map<quint64, StatementCache> statements;
  ~ThreadConnections() {
    // The caches go before the connections they were made on, and the QSqlDatabase copies before
    // removeDatabase, which expects the name to be out of use.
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

struct ThreadDatabase::SharedConnection {
  SharedConnection(const db::DatabaseUrl& url, const QString& connectionName, WriterQueue& writer)
      : name(connectionName),
        db(db::openConnection(url, name)),
        sql(std::make_unique<Sql>(db, url.dialect, &statements, &writer)) {}
  ~SharedConnection() {
    sql.reset();
    statements.reset();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
  }
  QString name;
  QSqlDatabase db;
  StatementCache statements;
  // Given the addresses of `statements` and the connection, so it is declared after them and goes
  // first.
  std::unique_ptr<Sql> sql;
};

ThreadDatabase::ThreadDatabase(db::DatabaseUrl url) : url_(std::move(url)), id_(nextId_++) {
  // Only where writers queue (SQLite): it is there that one connection writes every group.
  if (url_.dialect == db::Dialect::Sqlite) {
    writeGroup_.useConnection([this]() -> Sql& { return groupConnection(); });
    if (url_.path != u":memory:" && !url_.path.startsWith(u"file::memory:"))
      checkpointer_ = std::make_unique<WalCheckpointer>(url_.path);
  }
}

ThreadDatabase::~ThreadDatabase() = default;

Sql& ThreadDatabase::groupConnection() {
  // Only a group's leader asks, one at a time.
  if (!groupConnection_) {
    groupConnection_ = std::make_unique<SharedConnection>(
        url_, QStringLiteral("rqm-appserver-%1-groups").arg(id_), writer_);
    if (checkpointer_) checkpointer_->watch(sqliteHandle(groupConnection_->db));
  }
  // Statements built for many shapes of change would pile up; no statement runs between groups.
  constexpr size_t kMaxCached = 200;
  if (groupConnection_->statements.size() > kMaxCached) groupConnection_->statements.clear();
  return *groupConnection_->sql;
}

QSqlDatabase& ThreadDatabase::connection() {
  auto found = threadConnections.open.find(id_);
  if (found != threadConnections.open.end() && found->second.isOpen()) return found->second;
  const QString name =
      QStringLiteral("rqm-appserver-%1-%2")
          .arg(id_)
          .arg(qulonglong(std::hash<std::thread::id>{}(std::this_thread::get_id())));
  threadConnections.statements[id_].reset();
  threadConnections.open.erase(id_);
  if (threadConnections.names.count(id_))
    QSqlDatabase::removeDatabase(threadConnections.names[id_]);
  // Noted before opening, so that after a failed open the next call still removes the name.
  threadConnections.names[id_] = name;
  QSqlDatabase db = db::openConnection(url_, name);
  return threadConnections.open[id_] = db;
}

StatementCache& ThreadDatabase::statements() {
  return threadConnections.statements[id_];
}

}  // namespace rqm::appserver
