// The channel a remote call travels on: one request body out, one answer body back.
#pragma once

#include <QByteArray>
#include <QString>

#include "host/data/Exceptions.h"

namespace rqm::net {

// A call that did not get an answer from the server's module: no connection, a timeout, an
// HTTP failure or an answer that is no JSON-RPC message. The message is meant for the operator.
class RemoteCallError : public Exception {
 public:
  using Exception::Exception;
};

// The call went out (or may have) but no answer came back: the connection failed, dropped or
// timed out. Whether the server acted on it is unknown.
class NoAnswer : public RemoteCallError {
 public:
  using RemoteCallError::RemoteCallError;
};

struct TransportSettings {
  QString host;
  int port = 0;
  QString path;  // "/rpc/<server name>"
  int connectTimeoutMs = 5000;
  int readTimeoutMs = 30000;
  QString token;  // sent as "Authorization: Bearer"; empty: none
  // The address of the person this host calls for (a web host's browser), sent as "X-Real-IP"
  // so that a server which trusts this host as a proxy counts sign-ins per person; empty: none.
  QString callerAddress;
};

// The JSON-RPC error code of a call refused because it has no live session: sign in again.
inline constexpr int kSessionRequired = -32010;

class RpcTransport {
 public:
  virtual ~RpcTransport() = default;
  // Throws RemoteCallError. An HTTP error status with a JSON body is returned as an answer: the
  // caller reads the JSON-RPC error in it.
  // `operatorCode` travels as the header "X-Rqm-Operator".
  virtual QByteArray post(const QByteArray& body, const QString& operatorCode) = 0;
  // Cheap reachability check used when a connection opens.
  virtual void probe() = 0;
  // Posts a sign-in ({"operator", "password"}) to /session and returns the answer's body,
  // whatever its HTTP status.
  virtual QByteArray signIn(const QByteArray& body) = 0;
  // The session every later call carries (header "X-Rqm-Session"); empty: none.
  virtual void setSession(const QString& session) = 0;
};

}  // namespace rqm::net
