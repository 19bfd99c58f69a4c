// What the shared servers, clients and databases do when a step of theirs fails: they throw, so
// that a test fails with the statement and the database's message, and a benchmark stops with
// them instead of measuring something else. No test framework is needed to use them.
#pragma once

#include <stdexcept>
#include <string>

namespace rqm::testing {

class SupportFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& what) {
  throw SupportFailure(what);
}

}  // namespace rqm::testing
