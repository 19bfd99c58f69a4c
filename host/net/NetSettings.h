// Defaults of a connection to the application server that come from the environment.
#pragma once

#include <QString>

#include "host/data/Exceptions.h"

namespace rqm::net {

// The token that authenticates this host to the application server: the variable
// RQM_APPSERVER_TOKEN, else the first line of the file RQM_APPSERVER_TOKEN_FILE names (which must
// be readable by its owner only), else empty (no token).
QString tokenFromEnvironment();

// The operator's password for signing in: the variable RQM_PASSWORD, else the first line of the
// file RQM_PASSWORD_FILE names (readable by its owner only), else empty (no sign-in).
QString passwordFromEnvironment();

// The address this host calls for, as a web host's session process is given it: the variable
// RQM_CALLER_ADDRESS, else empty.
QString callerAddressFromEnvironment();

// Timeouts in milliseconds: RQM_NET_CONNECT_TIMEOUT_MS and RQM_NET_READ_TIMEOUT_MS, or the given
// default when unset or not a positive number.
int connectTimeoutFromEnvironment(int fallback);
int readTimeoutFromEnvironment(int fallback);

}  // namespace rqm::net
