/*
 * Serves fixed health and session answers and a scripted result for each RPC post, on a thread of
 * its own. The constructor registers the handlers, binds, starts listening and waits for the
 * server to run, so a test can call the port at once. Handlers run on the server's threads while
 * the test reads from its own, so the last request, the count and the raw answer share one mutex.
 */
#include "tests/net/FakeRpcServer.h"

#include <QJsonDocument>

namespace rqm::testing {

FakeRpcServer::FakeRpcServer(std::function<QJsonObject(const QJsonObject&)> result, int delayMs) {
  server_.Get("/health", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"status":"ok"})", "application/json");
  });
  // Signs anyone in; a test that cares looks at the session header the calls carry.
  server_.Post("/session", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"session":"fake-session","operator":"","idleSeconds":60})",
                         "application/json");
  });
  server_.Post(R"(/rpc/.*)", [this, result, delayMs](const httplib::Request& request,
                                                     httplib::Response& response) {
    if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    const QJsonObject call =
        QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    std::string raw;
    {
      // Held only to record the call and copy the raw answer. The scripted result runs after the
      // release, so it may call last() or calls() without deadlock.
      std::lock_guard lock(mutex_);
      last_ = {request.path, request.get_header_value("X-Rqm-Operator"),
               request.get_header_value("Authorization"), call};
      ++calls_;
      raw = raw_;
    }
    // A raw answer replaces only the reply: the call is already recorded and counted.
    if (!raw.empty()) {
      response.set_content(raw, "application/json");
      return;
    }
    const QJsonObject answer{
        {"jsonrpc", "2.0"}, {"id", call.value("id")}, {"result", result(call)}};
    response.set_content(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
  });
  server_.set_keep_alive_timeout(1);
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  for (int waited = 0; !server_.is_running() && waited < 5000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeRpcServer::~FakeRpcServer() {
  // Ends listen_after_bind; without it the join would wait forever.
  server_.stop();
  thread_.join();
}

FakeRpcServer::Seen FakeRpcServer::last() {
  std::lock_guard lock(mutex_);
  return last_;
}

int FakeRpcServer::calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace rqm::testing
