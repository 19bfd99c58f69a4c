// Prints each figure beside its floor from the same run: a console reporter that keeps the real
// time of every benchmark (its median when repeated) and, at the end, prints the ratios asked for.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace rqm::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Ratio {
    std::string figure, floor, goal;  // benchmark names as registered; goal as text, e.g. "<= 1.0x"
  };
  explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      // A repeated benchmark's median stands for it; a single run stands for itself.
      if (median || !medians_.count(run.run_name.function_name))
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
      if (median) medians_[run.run_name.function_name] = true;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Ratio& r : ratios_) {
      const auto figure = times_.find(r.figure), floor = times_.find(r.floor);
      if (figure == times_.end() || floor == times_.end() || floor->second <= 0) continue;
      std::printf("%s / %s: %.2fx (goal %s)\n", r.figure.c_str(), r.floor.c_str(),
                  figure->second / floor->second, r.goal.c_str());
    }
  }

 private:
  std::vector<Ratio> ratios_;
  std::map<std::string, double> times_;
  std::map<std::string, bool> medians_;
};

}  // namespace rqm::bench
