// The server object of a connection, on which remote methods are called by name.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "host/net/TRemoteArg.h"

class TNetConnection;

class TRemoteServer {
 public:
  explicit TRemoteServer(TNetConnection& connection) : connection_(&connection) {}
  // Positional arguments only; one result. Throws rqm::net::RemoteCallError when the call does
  // not get through or the server refuses it as a call (unknown method, wrong arguments).
  QVariant Call(const QString& method, const QList<TRemoteArg>& args) const;

 private:
  TNetConnection* connection_;
};
