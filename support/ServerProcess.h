// An rqm-appserver started as a process of its own: the port it says it listens on.
#pragma once

#include <QByteArray>
#include <QProcess>

namespace rqm::testing {

// Reads what `process` writes (its output channels, merged or not) until it says
// "rqm-appserver listening on HOST:PORT", and returns PORT; 0 when it says nothing of the kind
// for `timeoutMs` or ends. `said` keeps what it wrote, for the message of a failed start.
int listeningPort(QProcess& process, int timeoutMs, QByteArray* said = nullptr);

}  // namespace rqm::testing
