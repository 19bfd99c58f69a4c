/*
 * Limits tries per address with a token bucket that is refilled from the elapsed time on each
 * call, under one mutex, so no timer is needed.
 */
#include "appserver/access/AddressRate.h"

#include <cmath>

namespace rqm::appserver {

namespace {

// Buckets kept at most; beyond, the full ones (addresses quiet for a while) are forgotten.
constexpr qsizetype kMaxAddresses = 50000;

}  // namespace

bool AddressRate::take(const QString& address, qint64 nowMs, int& retryAfterSeconds) {
  if (perMinute_ <= 0) return true;
  const double perMs = perMinute_ / 60000.0;
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= kMaxAddresses)
    buckets_.removeIf([&](const auto& entry) {
      const Bucket& b = entry.value();
      return b.tries + double(nowMs - b.at) * perMs >= burst_;
    });
  auto found = buckets_.find(address);
  if (found == buckets_.end()) found = buckets_.insert(address, {double(burst_), nowMs});
  Bucket& bucket = *found;
  // A clock that steps backwards adds nothing, and a long pause never fills beyond burst_.
  bucket.tries = std::min(double(burst_),
                          bucket.tries + double(std::max<qint64>(0, nowMs - bucket.at)) * perMs);
  bucket.at = nowMs;
  if (bucket.tries >= 1) {
    bucket.tries -= 1;
    return true;
  }
  // At 6 per minute with 0.25 tries left, the missing 0.75 takes 7.5 seconds, reported as 8.
  retryAfterSeconds = std::max(1, int(std::ceil((1 - bucket.tries) / perMs / 1000)));
  return false;
}

}  // namespace rqm::appserver
