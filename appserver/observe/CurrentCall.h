// What the running thread's request is observed by: the server's metrics, for the parts deep in
// a call (the SQLite writer lock, the confirm keys, the database) that count something without
// being handed them, and the hook of each call of a batch, which gets its own count and log
// line. Outside a request, or in a server without metrics, nothing is noted.
#pragma once

#include <QString>
#include <functional>

#include "appserver/observe/Metrics.h"

namespace rqm::appserver::observe {

// A call answered: its method as the caller named it, its outcome, its seconds.
using CallAnswered = std::function<void(const QString&, const QString&, double)>;

class CurrentCall {
 public:
  explicit CurrentCall(Metrics* metrics, CallAnswered answered = {})
      : previous_(current_), metrics_(metrics), answered_(std::move(answered)) {
    current_ = this;
  }
  ~CurrentCall() { current_ = previous_; }
  CurrentCall(const CurrentCall&) = delete;
  CurrentCall& operator=(const CurrentCall&) = delete;

  static Metrics* metrics() { return current_ ? current_->metrics_ : nullptr; }
  static void answered(const QString& method, const QString& outcome, double seconds) {
    if (!current_ || !current_->answered_) return;
    ++current_->answeredCount_;
    current_->answered_(method, outcome, seconds);
  }
  // The calls noted through answered() in this request.
  int answeredCount() const { return answeredCount_; }

 private:
  CurrentCall* previous_;
  Metrics* metrics_;
  CallAnswered answered_;
  int answeredCount_ = 0;
  static inline thread_local CurrentCall* current_ = nullptr;
};

inline void noteConfirm(bool repeated) {
  if (Metrics* m = CurrentCall::metrics()) m->confirmStored(repeated);
}
inline void noteWriterWait(double seconds) {
  if (Metrics* m = CurrentCall::metrics()) m->writerWaited(seconds);
}
inline void noteDatabaseError() {
  if (Metrics* m = CurrentCall::metrics()) m->databaseError();
}
// One call of a batch answered.
inline void noteCallAnswered(const QString& method, const QString& outcome, double seconds) {
  CurrentCall::answered(method, outcome, seconds);
}

}  // namespace rqm::appserver::observe
