/*
 * Takes each POST and GET on a loopback port, decides under the lock whether it is to be refused
 * or its answer lost, and otherwise relays it to the current upstream client. Calls under /rpc/
 * are recorded before that decision, so refused ones show up too. The rules set by refuse and
 * loseAnswers are counters that the calls use up. The server runs on its own thread, and mutex_
 * guards what that thread shares with the test.
 */
#include "support/RpcProxy.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace rqm::harness {

namespace {

// The JSON-RPC calls of a request body, a batch giving several.
QJsonArray callsOf(const std::string& body) {
  // A single call is wrapped as an array of one. A body that is not JSON gives one empty object,
  // recorded with an empty method name.
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body));
  return document.isArray() ? document.array() : QJsonArray{document.object()};
}

void refuseWith503(httplib::Response& response) {
  response.status = 503;
  response.set_content("refused by the test's proxy", "text/plain");
}

void loseWith502(httplib::Response& response) {
  response.status = 502;
  response.set_content("answer lost by the test's proxy", "text/plain");
}

// Counts one call of `method` (then one of any method) against the rules of `rules`, the first
// rule that takes it using it up.
template <typename Rules, typename Takes>
bool applies(Rules& rules, const QString& method, Takes takes) {
  // A rule that declines, being spent or still letting calls pass, hands the call on to the
  // any-method rule.
  for (const QString& key : {method, QString()}) {
    auto it = rules.find(key);
    if (it != rules.end() && takes(it.value())) return true;
  }
  return false;
}

}  // namespace

RpcProxy::RpcProxy(int serverPort) : server_(std::make_unique<httplib::Server>()) {
  setServerPort(serverPort);
  auto forward = [this](const httplib::Request& request, httplib::Response& response) {
    // Held during the upstream call as well, so that setServerPort cannot replace the client in
    // use. Calls are therefore relayed one at a time.
    std::lock_guard lock(mutex_);
    // Sign-ins pass as a network that is up lets them; the calls of the module are recorded.
    bool lost = false;
    if (request.method == "POST" && request.path.rfind("/rpc/", 0) == 0) {
      bool refused = down_;
      for (const QJsonValue& call : callsOf(request.body)) {
        const QString method = call.toObject().value(QStringLiteral("method")).toString();
        calls_.append(method);
        params_.append(call.toObject().value(QStringLiteral("params")).toArray());
        // Once one call of a batch is refused the whole request is, so the rest are recorded but
        // use up no rules.
        if (refused) continue;
        // After refuse("getItens", 1, 2) the first two calls lower passing to 0, the third is
        // refused and lowers times to 0, and later ones go through.
        refused = applies(refusals_, method, [](Refusal& r) {
          if (r.times == 0) return false;
          if (r.passing > 0) {
            --r.passing;
            return false;
          }
          --r.times;
          return true;
        });
        // The short circuit lets one request use up a single lost answer, even if several calls of
        // its batch match.
        lost = lost || applies(lostAnswers_, method, [](int& left) {
                 if (left == 0) return false;
                 --left;
                 return true;
               });
      }
      if (refused) return refuseWith503(response);
    } else if (down_) {
      return refuseWith503(response);
    }
    // Only these headers are relayed; the content type is passed separately, and the client writes
    // the rest itself.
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
    // Tested after the upstream call, because the server must have acted on a call whose answer is
    // lost.
    if (lost) return loseWith502(response);
    response.status = answer->status;
    response.set_content(answer->body, answer->get_header_value("Content-Type"));
  };
  // Without it every forwarded call waits for the peer's delayed acknowledgement (tens of ms).
  server_->set_tcp_nodelay(true);
  server_->Post(".*", forward);
  server_->Get(".*", forward);
  // Bound before the thread starts, so port_ is known when the constructor returns; the wait below
  // makes sure the server is already accepting.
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

QList<QJsonArray> RpcProxy::params(const QString& method) const {
  std::lock_guard lock(mutex_);
  QList<QJsonArray> found;
  // calls_ and params_ are filled and cleared together, so one index serves both.
  for (qsizetype i = 0; i < calls_.size(); ++i)
    if (calls_[i] == method) found.append(params_[i]);
  return found;
}

void RpcProxy::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  params_.clear();
}

void RpcProxy::refuse(const QString& method, int times, int passing) {
  std::lock_guard lock(mutex_);
  Refusal& refusal = refusals_[method];
  // Repeated calls add up: refusing a method once, twice over, refuses its next two calls.
  refusal.passing += passing;
  refusal.times += times;
}

void RpcProxy::loseAnswers(const QString& method, int times) {
  std::lock_guard lock(mutex_);
  lostAnswers_[method] += times;
}

void RpcProxy::setDown(bool down) {
  std::lock_guard lock(mutex_);
  down_ = down;
}

}  // namespace rqm::harness
