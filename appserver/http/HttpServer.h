// An event-driven HTTP/1.1 server: a few event loops read and write every connection, and pools
// of worker threads run the calls. A connection costs a worker only while its call runs: an
// idle or slow connection holds none, and a slow reader of a long answer holds only its own
// connection's answer, never a loop.
#pragma once

#include <QByteArray>
#include <any>
#include <functional>
#include <memory>
#include <optional>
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
  // What the head check learnt of the caller (HeadVerdict::admitted), for the handler.
  std::any admitted;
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

// What the head check decides about a request before any of its body is read.
struct HeadVerdict {
  std::optional<HttpResponse> refusal;  // the answer, given at once: the body is never read
  std::size_t maxBodyBytes = 0;         // the body's bytes on the wire at most (413 beyond)
  int lane = 0;                         // the pool of workers (HttpServer::lanes) that runs it
  std::any admitted;                    // passed on in HttpRequest::admitted
};

// A pool of workers for one kind of call; a full queue answers 503.
struct HttpLane {
  int threads = 1;
  std::size_t queueLimit = 0;  // calls waiting at most; 0: no bound
  // Calls waiting for a slow client to take their answers, each on a thread of its own while
  // the others go on; beyond, they hold the lane's threads.
  int maxParked = 64;
  // A call for which this holds runs on its connection's loop instead: a short read whose
  // hand-over to a worker and back would cost more than the call itself. Its long answer, if
  // any, is queued whole and written once the call is done.
  std::function<bool(const HttpRequest&)> runsOnLoop;
};

struct HttpLimits {
  // The request head, and any one chunk header or trailer block of a chunked body.
  std::size_t maxHeadBytes = 16 * 1024;
  // Request bodies held at once across all connections, counted as their bytes arrive (a
  // declared length at once); a body that does not fit is answered 503 with Retry-After.
  std::size_t bodyBudgetBytes = 256u * 1024 * 1024;
  // To the end of a request's head: from the opening of the connection, or from a later
  // request's first byte.
  int headSeconds = 10;
  int bodySeconds = 30;      // from the end of the head to the end of the body
  int writeSeconds = 30;     // to write one answer
  int keepAliveSeconds = 5;  // idle between two requests of one connection
  int maxConnections = 10000;
  // Open connections of one peer address at most (0: no limit); over it, or over the cap, a
  // new connection is answered 503 and closed.
  int maxConnectionsPerAddress = 256;
  std::vector<std::string> unlimitedAddresses;  // trusted proxies, which carry many callers
  // The long answer of one connection waiting for its socket at most: the call making it
  // waits for the client beyond that, on its own worker, never on a loop.
  std::size_t answerBufferBytes = 1024 * 1024;
  int retryAfterSeconds = 1;  // in a 503 for a spent budget, a full queue or too many connections
  int stopWriteMs = 2000;     // at stop, the longest an answer in flight may take to be written
};

class HttpServer {
 public:
  // Runs on an event loop once a request's head is read (the request has no body yet); must be
  // quick. May throw (answered 500).
  using HeadCheck = std::function<HeadVerdict(const HttpRequest&)>;
  // Runs on a worker of the verdict's lane; may throw (answered 500).
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // The answer to a request the server refuses itself (413, 431, 400, 500, 503).
  using Refusal = std::function<HttpResponse(int status)>;

  // `networkThreads`: event loops; `lanes`: the pools of workers that run the calls (each
  // worker thread may keep its own database connection).
  HttpServer(HttpLimits limits, int networkThreads, std::vector<HttpLane> lanes,
             HeadCheck headCheck, Handler handler, Refusal refusal);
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
  // Body bytes held now (see HttpLimits::bodyBudgetBytes).
  std::size_t bodyBytesHeld() const;

  struct Impl;  // the network side, in the .cpp only

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rqm::appserver
