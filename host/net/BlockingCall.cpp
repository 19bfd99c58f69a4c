/*
 * Routes a blocking call through a process-wide replaceable runner, or directly when none is set.
 */
#include "host/net/BlockingCall.h"

namespace rqm::net {
namespace {
BlockingCallRunner& installedRunner() {
  // Built on first use, so installation order doesn't matter.
  static BlockingCallRunner runner;
  return runner;
}
}  // namespace

void setBlockingCallRunner(BlockingCallRunner runner) {
  installedRunner() = std::move(runner);
}

void runBlockingCall(const std::function<void()>& call) {
  if (const BlockingCallRunner& runner = installedRunner())
    runner(call);
  else
    call();
}

}  // namespace rqm::net
