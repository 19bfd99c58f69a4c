/*
 * Counts durations into fixed buckets with relaxed atomics and writes them out as Prometheus
 * series. observe adds a duration to one bucket at most, and render sums the buckets up, since
 * Prometheus wants them cumulative.
 */
#include "appserver/observe/Histogram.h"

#include <algorithm>

namespace rqm::appserver::observe {

void Histogram::observe(double seconds) {
  seconds = std::max(0.0, seconds);
  // Finds the first bound not below the value, so bounds are inclusive: 0.003 and 0.005 both go to
  // the 0.005 bucket. Above 10 seconds no bucket counts it, only the sum and `count_`, which the
  // +Inf line shows.
  const auto bucket = std::lower_bound(kBounds.begin(), kBounds.end(), seconds);
  if (bucket != kBounds.end())
    buckets_[size_t(bucket - kBounds.begin())].fetch_add(1, std::memory_order_relaxed);
  sumMicros_.fetch_add(std::uint64_t(seconds * 1e6 + 0.5), std::memory_order_relaxed);
  count_.fetch_add(1, std::memory_order_relaxed);
}

void Histogram::render(QByteArray& out, const QByteArray& name, const QByteArray& labels) const {
  const QByteArray prefix = labels.isEmpty() ? QByteArray() : labels + ',';
  std::uint64_t cumulative = 0;
  for (size_t i = 0; i < kBounds.size(); ++i) {
    // Bucket counts of 2, 0 and 3 are written as 2, 2 and 5.
    cumulative += buckets_[i].load(std::memory_order_relaxed);
    out += name + "_bucket{" + prefix + "le=\"" + QByteArray::number(kBounds[i], 'g', 6) + "\"} " +
           QByteArray::number(cumulative) + '\n';
  }
  const QByteArray braces = labels.isEmpty() ? QByteArray() : '{' + labels + '}';
  out += name + "_bucket{" + prefix + "le=\"+Inf\"} " + QByteArray::number(count()) + '\n';
  out += name + "_sum" + braces + ' ' +
         QByteArray::number(double(sumMicros_.load(std::memory_order_relaxed)) / 1e6, 'g', 12) +
         '\n';
  out += name + "_count" + braces + ' ' + QByteArray::number(count()) + '\n';
}

}  // namespace rqm::appserver::observe
