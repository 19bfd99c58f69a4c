// Where a remote call waits for its answer. By default it waits right where it was made; the
// desktop shell installs a runner that waits in a worker thread while its window keeps painting.
#pragma once

#include <functional>

namespace rqm::net {

// Runs `call` to its end and lets its failure pass to the caller unchanged.
using BlockingCallRunner = std::function<void(const std::function<void()>& call)>;

// Installs the runner for every connection of the process; an empty one restores the default.
void setBlockingCallRunner(BlockingCallRunner runner);
// Runs `call` through the installed runner.
void runBlockingCall(const std::function<void()>& call);

}  // namespace rqm::net
