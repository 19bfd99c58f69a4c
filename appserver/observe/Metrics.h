// What the server counts for Prometheus, rendered in its text format for GET /metrics
// (docs/service.md lists each series). Every method may be called from any thread.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "appserver/observe/Histogram.h"

namespace rqm::appserver::observe {

enum class SignIn { Accepted, Refused, Limited };

class Metrics {
 public:
  // `methods` are the module's; a call of any other name counts as "other", so that a caller
  // cannot make up series.
  explicit Metrics(QStringList methods);

  // `outcome` as the call's log has it: "ok", "refused", "failed" or "error <code>".
  void callFinished(QStringView method, QStringView outcome, double seconds);
  // A call turned away before it ran: no session, an ended one, a wrong token.
  void callNotAdmitted();
  void signIn(SignIn result);
  // A request the HTTP side answered itself, before any call: 400, 413, 431 or another status.
  void httpRefused(int status);
  void confirmStored(bool repeated);  // repeated: the key had been stored by an earlier try
  void writerWaited(double seconds);  // SQLite's one writer lock
  void databaseError();
  // The open client connections, asked for when rendering.
  void setConnectionCount(std::function<int()> count) { connections_ = std::move(count); }

  QByteArray render() const;

 private:
  static constexpr int kOutcomes = 4;  // ok, refused, failed, error
  int methodIndex(QStringView method) const;

  QStringList methods_;                                  // the known ones, then "other"
  std::unique_ptr<std::atomic<std::uint64_t>[]> calls_;  // [method][outcome]
  std::vector<std::unique_ptr<Histogram>> durations_;    // [method]
  std::atomic<std::uint64_t> notAdmitted_{0};
  std::atomic<std::uint64_t> signIns_[3] = {};
  std::atomic<std::uint64_t> httpRefused_[4] = {};  // 400, 413, 431, other
  std::atomic<std::uint64_t> confirms_[2] = {};     // first, repeat
  Histogram writerWait_;
  std::atomic<std::uint64_t> databaseErrors_{0};
  std::function<int()> connections_;
};

}  // namespace rqm::appserver::observe
