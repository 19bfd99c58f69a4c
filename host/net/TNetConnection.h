// The connection to a remote module of the application server.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "host/net/RpcTransport.h"
#include "host/net/TRemoteArg.h"
#include "host/net/TRemoteServer.h"

class TNetConnection {
 public:
  using TransportFactory =
      std::function<std::unique_ptr<rqm::net::RpcTransport>(const rqm::net::TransportSettings&)>;

  TNetConnection();
  ~TNetConnection();
  TNetConnection(const TNetConnection&) = delete;
  TNetConnection& operator=(const TNetConnection&) = delete;

  QString ServerName;  // the remote module; calls go to POST /rpc/<ServerName>
  QString Host = QStringLiteral("127.0.0.1");
  int Port = 0;
  // When false, a failing Open leaves the connection closed without raising; the next call
  // opens it again and raises if it still fails.
  bool ThrowException = true;
  int ConnectTimeout;  // milliseconds; default RQM_NET_CONNECT_TIMEOUT_MS or 5000
  int ReadTimeout;     // milliseconds; default RQM_NET_READ_TIMEOUT_MS or 30000
  QString Token;       // default from RQM_APPSERVER_TOKEN(_FILE)
  QString Operator;    // the logged-in operator, sent with every call
  // The operator's password: with it the connection signs the operator in before the first
  // call, and again whenever the server says the session ended. Default from RQM_PASSWORD(_FILE);
  // empty: no sign-in (a server that requires one refuses the calls).
  QString Password;
  // Runs before every opening; sets Host and Port.
  std::function<void(TNetConnection&)> BeforeConnect;

  // Seams for tests: the channel calls travel on (HTTP unless set), and a hook run before each
  // call is sent - throwing from it fails the call as a broken connection would.
  TransportFactory Transport;
  std::function<void(const QString& method)> OnCall;

  // Host, Port, timeouts and Token take effect at the next opening.
  void Open();
  void Close();
  bool Connected() const { return transport_ != nullptr; }
  QString LastError() const { return lastError_; }
  bool SignedIn() const { return !session_.isEmpty(); }

  // The server object; opens the connection first when it is closed.
  TRemoteServer AppServer();

 private:
  friend class TRemoteServer;
  QVariant invoke(const QString& method, const QList<TRemoteArg>& args);
  void openOrThrow();
  void signIn();
  bool wantsSignIn() const { return !Operator.isEmpty() && !Password.isEmpty(); }
  QVariantMap post(const QString& method, const QByteArray& request, qint64 id);

  std::unique_ptr<rqm::net::RpcTransport> transport_;
  QString lastError_;
  QString tokenError_;
  QString passwordError_;
  QString session_;
  QString sessionOperator_;  // whom session_ is for
  qint64 nextId_ = 1;
};
