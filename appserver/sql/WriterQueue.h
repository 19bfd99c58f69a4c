// The lock the server's writers take on SQLite, granted in the order it was asked for: a
// writer waits for the queue in front of it and no longer (std::mutex lets late comers pass).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

namespace rqm::appserver {

class WriterQueue {
 public:
  void lock() {
    std::unique_lock guard(mutex_);
    if (!held_ && waiting_.empty()) {
      held_ = true;
      return;
    }
    std::condition_variable turn;
    waiting_.push_back(&turn);
    turn.wait(guard, [&] { return !held_ && waiting_.front() == &turn; });
    waiting_.pop_front();
    held_ = true;
  }

  void unlock() {
    std::lock_guard guard(mutex_);
    held_ = false;
    if (!waiting_.empty()) waiting_.front()->notify_one();
  }

 private:
  std::mutex mutex_;
  std::deque<std::condition_variable*> waiting_;
  bool held_ = false;
};

}  // namespace rqm::appserver
