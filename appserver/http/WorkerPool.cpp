/*
 * Runs queued jobs on the pool's own threads, starting a job only while fewer than target_ are
 * running. submit queues a job and wakes a thread, which takes it in work, counts it in running_
 * and runs it with mutex_ released. Parked lowers running_ while its job waits outside, letting
 * another thread, a new one if none is idle, take the next job. The counters, the queue and
 * threads_ change under mutex_.
 */
#include "appserver/http/WorkerPool.h"

#include <algorithm>

namespace rqm::appserver {

namespace {

thread_local WorkerPool* currentPool = nullptr;

}  // namespace

WorkerPool::WorkerPool(int threads, std::size_t queueLimit, int maxThreads)
    : target_(std::max(1, threads)),
      maxThreads_(std::max(target_, maxThreads)),
      queueLimit_(queueLimit) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < target_; ++i)
    startThread();
}

void WorkerPool::startThread() {
  threads_.emplace_back([this] {
    currentPool = this;
    work();
  });
}

WorkerPool::Parked::Parked() : pool_(currentPool) {
  if (!pool_) return;
  {
    std::lock_guard lock(pool_->mutex_);
    --pool_->running_;
    if (pool_->idle_ == 0 && !pool_->jobs_.empty() &&
        int(pool_->threads_.size()) < pool_->maxThreads_ && !pool_->stopping_)
      pool_->startThread();
  }
  pool_->ready_.notify_one();
}

WorkerPool::Parked::~Parked() {
  if (!pool_) return;
  std::lock_guard lock(pool_->mutex_);
  // The job goes on at once even if its place was taken: running_ may pass target_, and work
  // starts no job until it falls below.
  ++pool_->running_;
}

WorkerPool::~WorkerPool() {
  stop();
}

bool WorkerPool::submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || (queueLimit_ > 0 && jobs_.size() >= queueLimit_)) return false;
    jobs_.push_back(std::move(job));
    // Every thread is busy or parked: one more, within the cap, when some are parked.
    if (idle_ == 0 && running_ < target_ && int(threads_.size()) < maxThreads_) startThread();
  }
  ready_.notify_one();
  return true;
}

void WorkerPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (std::thread& thread : threads)
    if (thread.joinable()) thread.join();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      ready_.wait(lock, [this] {
        return (stopping_ && jobs_.empty()) || (!jobs_.empty() && running_ < target_);
      });
      --idle_;
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      ++running_;
    }
    job();
    // What the job captured is destroyed here, before its place is given up and without mutex_
    // held.
    job = nullptr;
    {
      std::lock_guard lock(mutex_);
      --running_;
    }
    ready_.notify_one();
  }
}

}  // namespace rqm::appserver
