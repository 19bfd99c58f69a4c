// Open connections per caller address, so that one address cannot take the server's whole
// connection cap; addresses of trusted proxies carry many callers and are not limited.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rqm::appserver {

class AddressCounts {
 public:
  AddressCounts(int limit, const std::vector<std::string>& unlimited)
      : limit_(limit), unlimited_(unlimited.begin(), unlimited.end()) {}

  // Counts one more connection of `address`; false (counting nothing) at the limit.
  bool add(const std::string& address) {
    if (limit_ <= 0 || unlimited_.contains(address)) return true;
    std::lock_guard lock(mutex_);
    int& open = open_[address];
    if (open >= limit_) {
      if (open == 0) open_.erase(address);
      return false;
    }
    ++open;
    return true;
  }
  void remove(const std::string& address) {
    if (limit_ <= 0 || unlimited_.contains(address)) return;
    std::lock_guard lock(mutex_);
    const auto found = open_.find(address);
    if (found != open_.end() && --found->second <= 0) open_.erase(found);
  }

 private:
  const int limit_;
  const std::unordered_set<std::string> unlimited_;
  std::mutex mutex_;
  std::unordered_map<std::string, int> open_;
};

}  // namespace rqm::appserver
