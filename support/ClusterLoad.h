// A load of many simulated hosts on one application-server address: each signs its operator in
// as a host does and mixes reads with keyed confirms, resending a confirm whose answer was lost
// once, as the screen does. Shared by the cluster test and the load benchmark (rqm-load).
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

namespace rqm::testing {

struct LoadOptions {
  QString host = QStringLiteral("127.0.0.1");
  int port = 0;
  int clients = 16;          // simulated hosts, each on its own thread and connection
  double seconds = 5;        // how long the load runs (unless stopped sooner)
  double warmupSeconds = 0;  // of load after the sign-ins and before the measured part
  int confirmPercent = 25;   // the share of calls that are confirms; the rest are reads
  // Called as the measured part starts and as it ends (a benchmark samples the machine there).
  std::function<void()> onMeasureStart, onMeasureEnd;
};

struct LoadResult {
  qint64 calls = 0;
  qint64 confirms = 0;         // confirms answered with a stored request's key
  qint64 confirmFailures = 0;  // confirms that got no key (after the one resend)
  qint64 readFailures = 0;
  double seconds = 0;
  std::vector<double> latencyMs;  // of every call that was answered
  QStringList keys;               // the keys of the stored requests, as answered
  QStringList errors;             // the first few failure messages

  double callsPerSecond() const { return seconds > 0 ? double(calls) / seconds : 0; }
  // The q-quantile (0.5, 0.99) of the latencies, in milliseconds.
  double quantileMs(double q) const;
};

// The demo operators the hosts sign in as, with their documented demo passwords.
const QStringList& loadOperators();

LoadResult runLoad(const LoadOptions& options, const std::atomic<bool>* stop = nullptr);

}  // namespace rqm::testing
