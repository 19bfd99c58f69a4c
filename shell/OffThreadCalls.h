// Remote calls wait off the user-interface thread: the call runs in a worker thread while a
// local event loop keeps the windows painting (and the busy animation turning) and drops what a
// person types or clicks meanwhile, so the screen sees one event at a time, as before.
#pragma once

#include <QObject>
#include <functional>

namespace rqm::shell {

// Installs the runner for every connection of the process (host/net's BlockingCall).
void installOffThreadCalls();
void removeOffThreadCalls();
// A remote call is waiting now; queued person operations wait for it to end.
bool remoteCallInProgress();
// Runs `operation` on the user-interface thread once no remote call waits (at once when none
// does), unless `context` is gone by then.
void runWhenNoCallWaits(QObject* context, std::function<void()> operation);

}  // namespace rqm::shell
