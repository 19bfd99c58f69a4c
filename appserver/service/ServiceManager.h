// Tells systemd how the service is doing (the sd_notify protocol: one datagram to
// $NOTIFY_SOCKET), without linking libsystemd. Does nothing when not run by systemd.
#pragma once

#include <QByteArray>

namespace rqm::appserver::service {

// "READY=1", "STOPPING=1", "STATUS=...": true when a service manager took it.
bool notify(const QByteArray& state);

}  // namespace rqm::appserver::service
