// The client's HTTP transport against a plain HTTP server: how answers are framed, connections
// the server ends, and what an HTTP status means for the call.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "host/net/HttpRpcTransport.h"

namespace rqm::testing {
namespace {

using net::HttpRpcTransport;
using net::NoAnswer;
using net::RemoteCallError;

// A server on an ephemeral loopback port whose one handler the test gives.
class PlainServer {
 public:
  explicit PlainServer(httplib::Server::Handler handler) {
    server_.Post("/rpc/test", std::move(handler));
    // One second, which the idle-connection test relies on: it sleeps 1500 ms to be past this
    // limit.
    server_.set_keep_alive_timeout(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Posts could otherwise come before the server runs. The wait ends after 5000 steps of at
    // least 1 ms.
    for (int waited = 0; !server_.is_running() && waited < 5000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PlainServer() {
    // Stopping first lets the listening thread return, so the join can finish. After it no handler
    // runs, so locals that a handler captured by reference need only be declared before the
    // server.
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// Both timeouts bound a call at the transport, so a server that never answers fails the test
// instead of hanging it.
HttpRpcTransport transportTo(int port) {
  net::TransportSettings settings;
  settings.host = "127.0.0.1";
  settings.port = port;
  settings.path = "/rpc/test";
  settings.connectTimeoutMs = 2000;
  settings.readTimeoutMs = 2000;
  return HttpRpcTransport(settings);
}

TEST(HttpTransport, AChunkedAnswerArrivesWholeCallAfterCall) {
  const std::string piece(64 * 1024, 'x');
  PlainServer server([&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/json",
                                          [&, sent = 0](size_t, httplib::DataSink& sink) mutable {
                                            // The library calls this provider again and again for
                                            // one answer. Calls with sent at 0 to 19 each write a
                                            // 64 KiB piece and the next one ends the stream: 20 *
                                            // 65536 = 1310720 bytes. The counter lives in the
                                            // lambda made for each request, so every answer starts
                                            // from 0.
                                            if (sent++ < 20)
                                              return sink.write(piece.data(), piece.size());
                                            sink.done();
                                            return true;
                                          });
  });
  HttpRpcTransport transport = transportTo(server.port());
  // Repeated on one transport, because bytes of an answer left unread would spoil the next one.
  for (int call = 0; call < 3; ++call) {
    const QByteArray answer = transport.post("{}", "ANA");
    ASSERT_EQ(answer.size(), qsizetype(20 * piece.size()));
    // Size alone would not show chunk headers mixed into the body; every byte has to be an x.
    EXPECT_EQ(answer.count('x'), answer.size());
  }
}

TEST(HttpTransport, AnAnswerThatClosesTheConnectionLeavesTheNextCallAFreshOne) {
  // Atomic because the server's thread counts while the test's thread reads.
  std::atomic<int> calls = 0;
  PlainServer server([&](const httplib::Request&, httplib::Response& response) {
    ++calls;
    response.set_header("Connection", "close");
    response.set_content(R"({"n":1})", "application/json");
  });
  HttpRpcTransport transport = transportTo(server.port());
  EXPECT_EQ(transport.post("{}", "ANA"), R"({"n":1})");
  EXPECT_EQ(transport.post("{}", "ANA"), R"({"n":1})");
  // Exactly two: neither call was lost or sent twice.
  EXPECT_EQ(calls, 2);
}

TEST(HttpTransport, AConnectionTheServerClosedWhileIdleIsReplaced) {
  PlainServer server([&](const httplib::Request& request, httplib::Response& response) {
    // Echoes the body, so the two different requests below cannot be satisfied by a stale answer.
    response.set_content(request.body, "application/json");
  });
  HttpRpcTransport transport = transportTo(server.port());
  EXPECT_EQ(transport.post(R"({"a":1})", "ANA"), R"({"a":1})");
  // The server keeps an idle connection one second.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(transport.post(R"({"b":2})", "ANA"), R"({"b":2})");
}

TEST(HttpTransport, AStatusSaysWhatBecameOfTheCall) {
  // The content type decides first: a JSON body is the answer whatever the status, even with a
  // charset added. Without JSON, 502 and 504 mean no answer came, while 500 is a refusal.
  struct Case {
    int status;
    const char* type;
    const char* expect;  // "answer", "no answer" or "refused"
  } cases[] = {{500, "text/plain", "refused"},
               {502, "text/html", "no answer"},
               {504, "text/html", "no answer"},
               {400, "application/json", "answer"},
               {503, "application/json; charset=utf-8", "answer"}};
  for (const Case& c : cases) {
    // A server has one handler for its whole life, so each case gets its own server and transport.
    PlainServer server([&](const httplib::Request&, httplib::Response& response) {
      response.status = c.status;
      response.set_content(R"({"error":{}})", c.type);
    });
    HttpRpcTransport transport = transportTo(server.port());
    SCOPED_TRACE(c.status);
    if (std::string(c.expect) == "answer") {
      EXPECT_EQ(transport.post("{}", "ANA"), R"({"error":{}})");
    } else if (std::string(c.expect) == "no answer") {
      EXPECT_THROW(transport.post("{}", "ANA"), NoAnswer);
    } else {
      // NoAnswer is caught first, so it is reported as the wrong kind even where the
      // RemoteCallError handler would accept it too.
      try {
        transport.post("{}", "ANA");
        ADD_FAILURE() << "no refusal";
      } catch (const NoAnswer&) {
        ADD_FAILURE() << "taken as no answer";
      } catch (const RemoteCallError& e) {
        // The fixed 500 fits because just one case expects a refusal; another such status would
        // need its own text here.
        EXPECT_TRUE(e.Message().contains("HTTP 500")) << e.Message().toStdString();
      }
    }
  }
}

TEST(HttpTransport, ANoServerAtThePortIsNoAnswer) {
  int port = 0;
  {
    // Binding a server and letting it end yields a port that was just free and has no listener.
    // The number is copied out before the scope closes.
    PlainServer gone([](const httplib::Request&, httplib::Response&) {});
    port = gone.port();
  }
  HttpRpcTransport transport = transportTo(port);
  try {
    transport.post("{}", "ANA");
    ADD_FAILURE() << "a call without a server";
  } catch (const NoAnswer& e) {
    // The text separates a refused connection from other reasons for getting no answer, such as a
    // timeout.
    EXPECT_TRUE(e.Message().contains("conexão recusada")) << e.Message().toStdString();
  }
}

}  // namespace
}  // namespace rqm::testing
