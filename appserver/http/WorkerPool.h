// Threads that run jobs in the order they came, `threads` at a time, with an optional bound on
// the jobs waiting: a full queue refuses new ones instead of letting them pile up. A job that
// waits for something outside (a slow client taking its answer) parks: it stops counting, and
// another thread takes the next job meanwhile, up to a cap of threads in all.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rqm::appserver {

class WorkerPool {
 public:
  // `queueLimit`: jobs waiting at most (0: no bound); `maxThreads`: threads in all, parked
  // ones included (at least `threads`).
  WorkerPool(int threads, std::size_t queueLimit, int maxThreads);
  ~WorkerPool();  // runs what is queued, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False, without running it, when the queue is full or the pool has stopped.
  bool submit(std::function<void()> job);
  void stop();

  // While one lives on a pool's thread, its job does not count as running.
  class Parked {
   public:
    Parked();
    ~Parked();
    Parked(const Parked&) = delete;
    Parked& operator=(const Parked&) = delete;

   private:
    WorkerPool* pool_;
  };

 private:
  void work();
  void startThread();  // with mutex_ held

  const int target_;
  const int maxThreads_;
  const std::size_t queueLimit_;
  int running_ = 0;  // threads running a job, parked ones not counted
  int idle_ = 0;     // threads waiting for a job
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace rqm::appserver
