// The metrics of the call the running thread serves, for the parts deep in a call (the SQLite
// writer lock, the confirm keys, the database) that count something without being handed the
// server's Metrics. Outside a call, or in a server without metrics, nothing is counted.
#pragma once

#include "appserver/observe/Metrics.h"

namespace rqm::appserver::observe {

class CurrentCall {
 public:
  explicit CurrentCall(Metrics* metrics) : previous_(current_) { current_ = metrics; }
  ~CurrentCall() { current_ = previous_; }
  CurrentCall(const CurrentCall&) = delete;
  CurrentCall& operator=(const CurrentCall&) = delete;

  static Metrics* metrics() { return current_; }

 private:
  Metrics* previous_;
  static inline thread_local Metrics* current_ = nullptr;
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

}  // namespace rqm::appserver::observe
