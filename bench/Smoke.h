// A smoke run: CTest runs every benchmark once with RQM_BENCH_SMOKE=1 so that none breaks unseen
// (bench/CMakeLists.txt). It then works on tiny sizes, one repetition each; its figures mean
// nothing and are not checked.
#pragma once

#include <QtGlobal>

namespace rqm::bench {

inline bool smokeRun() {
  static const bool smoke = qEnvironmentVariableIsSet("RQM_BENCH_SMOKE");
  return smoke;
}

// `full` in a measuring run, `tiny` in a smoke run.
inline int sized(int full, int tiny) {
  return smokeRun() ? tiny : full;
}

inline int repetitions(int full) {
  return smokeRun() ? 1 : full;
}

// Seconds a benchmark runs at least.
inline double minTime(double full) {
  return smokeRun() ? 1e-3 : full;
}

}  // namespace rqm::bench
