// A Prometheus histogram of durations in seconds: fixed buckets, counted without locks.
#pragma once

#include <QByteArray>
#include <array>
#include <atomic>
#include <cstdint>

namespace rqm::appserver::observe {

class Histogram {
 public:
  // Upper bounds in seconds, from a millisecond to ten seconds.
  static constexpr std::array<double, 12> kBounds = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                     0.1,   0.25,   0.5,   1.0,  2.5,   10.0};

  void observe(double seconds);
  std::uint64_t count() const { return count_.load(std::memory_order_relaxed); }
  // The series `name`_bucket, _sum and _count; `labels` is "" or `key="value",…` without braces.
  void render(QByteArray& out, const QByteArray& name, const QByteArray& labels) const;

 private:
  std::array<std::atomic<std::uint64_t>, kBounds.size()> buckets_{};  // each its own, not summed
  std::atomic<std::uint64_t> count_{0};
  std::atomic<std::uint64_t> sumMicros_{0};
};

}  // namespace rqm::appserver::observe
