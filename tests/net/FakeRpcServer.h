// A stand-in server on an ephemeral loopback port that answers every call with what a test
// scripts, and records what it was sent.
#pragma once

#include <httplib.h>

#include <QByteArray>
#include <QJsonObject>
#include <functional>
#include <mutex>
#include <thread>

namespace rqm::testing {

class FakeRpcServer {
 public:
  struct Seen {
    std::string path;
    std::string operatorHeader;
    std::string authorization;
    QJsonObject body;
  };
  // The answer's "result" for a call; `delayMs` holds every answer back that long.
  explicit FakeRpcServer(std::function<QJsonObject(const QJsonObject& call)> result,
                         int delayMs = 0);
  ~FakeRpcServer();

  int port() const { return port_; }
  Seen last();
  int calls();
  // Answers every call with this raw body instead (content type JSON).
  void answerRaw(std::string body) {
    std::lock_guard lock(mutex_);
    raw_ = std::move(body);
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  Seen last_;
  int calls_ = 0;
  std::string raw_;
};

}  // namespace rqm::testing
