// A loopback HTTP proxy between the screen and the application server, for faults at the
// transport: it passes every call on and records the remote method called and its parameters,
// it refuses the calls a test names, or all of them, as a broken network or a server that is
// down would, and it loses the answers of the calls a test names, as a proxy in front of a
// server does when the server's answer does not reach it.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QStringList>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
class Client;
}  // namespace httplib

namespace rqm::harness {

class RpcProxy {
 public:
  explicit RpcProxy(int serverPort);
  ~RpcProxy();
  RpcProxy(const RpcProxy&) = delete;
  RpcProxy& operator=(const RpcProxy&) = delete;

  // The port the screen connects to.
  int port() const { return port_; }
  // The server moved (it was restarted on another port).
  void setServerPort(int port);

  // The remote methods called through the proxy, in order, refused ones included.
  QStringList calls() const;
  int callCount(const QString& method) const;
  // The parameters of the calls of `method`, in order.
  QList<QJsonArray> params(const QString& method) const;
  void clearCalls();

  // After `passing` more calls of `method` (empty: of any method) have gone through, the next
  // `times` fail: the proxy answers them with HTTP 503 and they never reach the server.
  void refuse(const QString& method, int times = 1, int passing = 0);
  // The next `times` calls of `method` reach the server, which acts on them, but their answers
  // are lost: the proxy answers HTTP 502, as nginx does when the server's answer broke off.
  void loseAnswers(const QString& method, int times = 1);
  // While down, every request fails so (the connection's reachability check included).
  void setDown(bool down);

 private:
  struct Answer {
    int status = 0;
    std::string body;
    std::string contentType;
  };

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  int serverPort_ = 0;
  std::unique_ptr<httplib::Client> upstream_;
  QStringList calls_;
  QList<QJsonArray> params_;  // one per entry of calls_
  struct Refusal {
    int passing = 0;
    int times = 0;
  };
  QHash<QString, Refusal> refusals_;
  QHash<QString, int> lostAnswers_;
  bool down_ = false;
};

}  // namespace rqm::harness
