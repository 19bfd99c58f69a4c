// An event-driven HTTP/1.1 server: a fixed pool of threads, each running an event loop of its own
// over its share of the connections and running their calls itself, and one more thread that
// only accepts connections and stops the server. An idle or slow connection holds no thread;
// while a call runs, the other connections of its thread wait for it.
#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appserver/http/AnswerSink.h"

namespace rqm::appserver {

// The header lines of one request; names compare ignoring letter case.
class HttpHeaders {
 public:
  void add(std::string name, std::string value) {
    lines_.emplace_back(std::move(name), std::move(value));
  }
  // The first line of that name, or empty.
  std::string_view value(std::string_view name) const;
  bool contains(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& lines() const { return lines_; }

 private:
  std::vector<std::pair<std::string, std::string>> lines_;
};

struct HttpRequest {
  std::string peer;    // the caller's address
  std::string method;  // "POST", "GET", ...
  std::string target;  // the path, with its query if any
  HttpHeaders headers;
  std::string body;
  // Takes a long answer in pieces while the handler makes it (HTTP chunked transfer); the
  // handler's response then holds only the answer's last piece.
  AnswerSink* sink = nullptr;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  QByteArray body;  // empty with 204; sent as it is, without a copy
  std::vector<std::pair<std::string, std::string>> headers;  // more header lines
  // Answered this much later, without holding the connection's thread (a refused sign-in).
  int delayMs = 0;
};

struct HttpLimits {
  std::size_t maxBodyBytes = 16 * 1024 * 1024;  // whatever the transfer encoding
  std::size_t maxHeadBytes = 16 * 1024;
  // To the end of a request's head: from the opening of the connection, or from a later
  // request's first byte.
  int headSeconds = 10;
  int bodySeconds = 30;      // from the end of the head to the end of the body
  int writeSeconds = 30;     // to write one answer
  int keepAliveSeconds = 5;  // idle between two requests of one connection
  int maxConnections = 10000;
  int stopWriteMs = 2000;  // at stop, the longest an answer in flight may take to be written
};

class HttpServer {
 public:
  // Runs on one of the server's threads; may throw (answered 500).
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // The answer to a request the server refuses itself (413, 431, 400, 500).
  using Refusal = std::function<HttpResponse(int status)>;

  // `threads`: how many calls run at once (each thread has its own database connection).
  HttpServer(HttpLimits limits, int threads, Handler handler, Refusal refusal);
  ~HttpServer();  // stops
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts serving; returns the port (the chosen one when `port` is 0). Throws
  // std::runtime_error when it cannot listen.
  int listen(const std::string& address, int port);
  // Stops accepting, closes idle and half-read connections at once, lets the calls in flight
  // finish and write their answers (within limits.stopWriteMs), then returns.
  void stop();
  bool running() const;
  // Open connections, for the benchmarks and tests.
  int connections() const;

  struct Impl;  // the network side, in the .cpp only

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rqm::appserver
