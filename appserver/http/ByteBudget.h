// Bytes the server may hold for request bodies across all connections at once: a body is
// counted before it is kept, and refused once the budget is spent.
#pragma once

#include <atomic>
#include <cstddef>

namespace rqm::appserver {

class ByteBudget {
 public:
  explicit ByteBudget(std::size_t total) : total_(total) {}

  // Takes `bytes` when they fit; false (taking nothing) when they do not.
  bool take(std::size_t bytes) {
    std::size_t used = used_.load();
    do {
      if (bytes > total_ || used > total_ - bytes) return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
  }
  void giveBack(std::size_t bytes) { used_.fetch_sub(bytes); }
  std::size_t used() const { return used_.load(); }

 private:
  const std::size_t total_;
  std::atomic<std::size_t> used_{0};
};

}  // namespace rqm::appserver
