// Writing transactions of many callers committed together on SQLite, where every writer waits
// for the one before it: while one group holds the writer lock, the callers that come meanwhile
// queue, and the next of them runs all of their work in one transaction, each caller's in a
// savepoint of its own. A caller whose work throws has its savepoint rolled back and gets its
// exception; the others of the group are stored all the same. Elsewhere each caller runs its
// own transaction, as Sql::inTransaction does.
//
// With a connection of its own for the groups (useConnection), every group is written on it,
// whichever caller leads: a connection that only this writes keeps its cached pages from one
// transaction to the next, where a connection that another one wrote after must read again
// every page it touches.
#pragma once

#include <QElapsedTimer>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "appserver/sql/Sql.h"

namespace rqm::appserver {

class GroupCommit {
 public:
  using Work = std::function<void(Sql&)>;

  // Runs `work` on a connection of this server (the caller's `sql`, or the one the group is
  // written on: `work` must use the one it is given) and returns once it is committed; throws
  // what `work` threw, or the DatabaseFailure that lost the transaction.
  void run(Sql& sql, const Work& work);

  // The connection groups are written on, asked for by the leader of each group (one at a
  // time, from any thread); unset: the leader's own.
  void useConnection(std::function<Sql&()> connection) { connection_ = std::move(connection); }

  // Callers queued for the next group, for tests that build one.
  size_t waiting();

 private:
  struct Member {
    explicit Member(const Work& w) : work(&w) { queued.start(); }
    const Work* work;
    QElapsedTimer queued;
    qint64 waitedNs = 0;  // until a leader holding the writer lock took it
    std::exception_ptr failure;
    bool taken = false;  // into a group, whose leader gives it its outcome
    bool done = false;
    std::condition_variable wake;
  };
  // Leads a group on the groups' connection, or on `own` where there is none.
  void commit(Sql& own, Member& leader);
  static void runMember(Sql& sql, Member& member);

  std::function<Sql&()> connection_;
  std::mutex mutex_;
  std::vector<Member*> waiting_;
  bool leading_ = false;
};

}  // namespace rqm::appserver
