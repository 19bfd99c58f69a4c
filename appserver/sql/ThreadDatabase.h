// One database connection per server worker thread: a QSqlDatabase belongs to the thread that
// opened it.
#pragma once

#include <QSqlDatabase>
#include <atomic>
#include <memory>

#include "appserver/sql/GroupCommit.h"
#include "appserver/sql/Sql.h"
#include "appserver/sql/WalCheckpointer.h"
#include "appserver/sql/WriterQueue.h"
#include "host/db/DatabaseUrl.h"

namespace rqm::appserver {

class ThreadDatabase {
 public:
  explicit ThreadDatabase(db::DatabaseUrl url);
  ~ThreadDatabase();
  // The calling thread's connection, opened on first use; closed when the thread ends.
  QSqlDatabase& connection();
  // The prepared statements of the calling thread's connection.
  StatementCache& statements();
  db::Dialect dialect() const { return url_.dialect; }
  // Taken by every writing transaction on SQLite before it begins: the server's writers queue
  // here, in the order they came, instead of retrying against the database's busy lock.
  WriterQueue& writer() { return writer_; }
  // The confirms' writing transactions, committed in groups where writers queue, on a
  // connection of their own.
  GroupCommit& writeGroup() { return writeGroup_; }

 private:
  // A connection used by one thread at a time, not bound to any: the groups' writer.
  struct SharedConnection;
  Sql& groupConnection();

  db::DatabaseUrl url_;
  quint64 id_;
  WriterQueue writer_;
  // The group connection's checkpoints (a database file in WAL mode); outlives it.
  std::unique_ptr<WalCheckpointer> checkpointer_;
  std::unique_ptr<SharedConnection> groupConnection_;
  GroupCommit writeGroup_;
  static std::atomic<quint64> nextId_;
};

}  // namespace rqm::appserver
