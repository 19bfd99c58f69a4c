#include "support/RpcProxy.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace rqm::harness {

namespace {

// The JSON-RPC methods of a request body, a batch giving several.
QStringList methodsOf(const std::string& body) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body));
  QStringList methods;
  const QJsonArray calls = document.isArray() ? document.array() : QJsonArray{document.object()};
  for (const QJsonValue& call : calls)
    methods.append(call.toObject().value(QStringLiteral("method")).toString());
  return methods;
}

void refuseWith503(httplib::Response& response) {
  response.status = 503;
  response.set_content("refused by the test's proxy", "text/plain");
}

}  // namespace

RpcProxy::RpcProxy(int serverPort) : server_(std::make_unique<httplib::Server>()) {
  setServerPort(serverPort);
  auto forward = [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    // Sign-ins pass as a network that is up lets them; the calls of the module are recorded.
    if (request.method == "POST" && request.path.rfind("/rpc/", 0) == 0) {
      const QStringList methods = methodsOf(request.body);
      calls_.append(methods);
      bool refused = down_;
      for (const QString& method : methods) {
        for (const QString& key : {method, QString()}) {
          auto it = refusals_.find(key);
          if (!refused && it != refusals_.end() && it.value() > 0) {
            --it.value();
            refused = true;
          }
        }
      }
      if (refused) return refuseWith503(response);
    } else if (down_) {
      return refuseWith503(response);
    }
    httplib::Headers headers;
    for (const auto& [name, value] : request.headers)
      if (name == "Authorization" || name == "X-Rqm-Operator" || name == "X-Rqm-Session")
        headers.emplace(name, value);
    const std::string contentType = request.get_header_value("Content-Type");
    const httplib::Result answer =
        request.method == "POST"
            ? upstream_->Post(request.path, headers, request.body,
                              contentType.empty() ? "application/json" : contentType)
            : upstream_->Get(request.path, headers);
    if (!answer) return refuseWith503(response);
    response.status = answer->status;
    response.set_content(answer->body, answer->get_header_value("Content-Type"));
  };
  // Without it every forwarded call waits for the peer's delayed acknowledgement (tens of ms).
  server_->set_tcp_nodelay(true);
  server_->Post(".*", forward);
  server_->Get(".*", forward);
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running() && thread_.joinable())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RpcProxy::~RpcProxy() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void RpcProxy::setServerPort(int port) {
  std::lock_guard lock(mutex_);
  serverPort_ = port;
  upstream_ = std::make_unique<httplib::Client>("127.0.0.1", port);
  upstream_->set_keep_alive(true);
  upstream_->set_tcp_nodelay(true);
  upstream_->set_read_timeout(20, 0);
}

QStringList RpcProxy::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

int RpcProxy::callCount(const QString& method) const {
  std::lock_guard lock(mutex_);
  return int(calls_.count(method));
}

void RpcProxy::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void RpcProxy::refuse(const QString& method, int times) {
  std::lock_guard lock(mutex_);
  refusals_[method] += times;
}

void RpcProxy::setDown(bool down) {
  std::lock_guard lock(mutex_);
  down_ = down;
}

}  // namespace rqm::harness
