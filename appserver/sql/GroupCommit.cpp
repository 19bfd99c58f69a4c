#include "appserver/sql/GroupCommit.h"

#include <algorithm>

#include "appserver/observe/CurrentCall.h"
#include "appserver/sql/DatabaseFailure.h"

namespace rqm::appserver {

void GroupCommit::run(Sql& sql, const Work& work) {
  if (!sql.queuesWriters()) {
    sql.inTransaction([&] { work(sql); });
    return;
  }
  Member me(work);
  {
    std::unique_lock lock(mutex_);
    waiting_.push_back(&me);
    // A caller taken into a group waits for its outcome, even once that group's leader has let
    // the next group begin.
    me.wake.wait(lock, [&] { return me.done || (!me.taken && !leading_); });
    if (!me.done) leading_ = true;
  }
  if (me.done)
    observe::noteWriterWait(double(me.waitedNs) / 1e9);  // the leader's wait: inTransaction's
  else
    commit(sql, me);
  if (me.failure) std::rethrow_exception(me.failure);
}

size_t GroupCommit::waiting() {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

void GroupCommit::commit(Sql& own, Member& leader) {
  std::vector<Member*> group;
  std::exception_ptr lost;
  try {
    Sql& sql = connection_ ? connection_() : own;
    sql.inTransaction([&] {
      // The group is whoever waits once the writer lock is held: those who came while the
      // previous group committed. A transaction tried again keeps its group.
      if (group.empty()) {
        std::lock_guard lock(mutex_);
        group.swap(waiting_);
        for (Member* member : group) {
          member->waitedNs = member->queued.nsecsElapsed();
          member->taken = true;
        }
      }
      for (Member* member : group)
        runMember(sql, *member);
    });
  } catch (...) {
    lost = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    if (group.empty()) {
      // The transaction did not begin: the leader alone fails, the others wait for the next.
      std::erase(waiting_, &leader);
      group.push_back(&leader);
    }
    // The next group begins first; waking this one's callers is not on the writer's way.
    leading_ = false;
    if (!waiting_.empty()) waiting_.front()->wake.notify_one();
  }
  std::lock_guard lock(mutex_);
  for (Member* member : group) {
    if (lost) member->failure = lost;
    member->done = true;
    member->wake.notify_one();
  }
}

void GroupCommit::runMember(Sql& sql, Member& member) {
  member.failure = nullptr;
  sql.run(QStringLiteral("SAVEPOINT member"));
  try {
    (*member.work)(sql);
  } catch (const DatabaseFailure& failure) {
    // Busy or locked: the whole group is tried again.
    if (failure.transient()) throw;
    member.failure = std::current_exception();
  } catch (...) {
    member.failure = std::current_exception();
  }
  // Fails, and so loses the group's transaction, where the database already rolled it back.
  if (member.failure) sql.run(QStringLiteral("ROLLBACK TO member"));
  sql.run(QStringLiteral("RELEASE member"));
}

}  // namespace rqm::appserver
