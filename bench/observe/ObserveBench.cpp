// What observing a call costs: a raw getItens over loopback HTTP with the call log off and on
// (written to /dev/null), and the counting and the log line alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <QLoggingCategory>

#include "appserver/observe/CallLog.h"
#include "appserver/observe/Metrics.h"
#include "tests/appserver/TestServer.h"

namespace {

using rqm::testing::TestServer;

// Built on first use and shared by the getItens benchmarks. The pointer is never deleted, so no
// destructor runs at exit.
TestServer& server() {
  static TestServer* instance = [] {
    auto* s = new TestServer(rqm::testing::Storage::Sqlite,
                             [](rqm::appserver::ServerOptions& o) { o.keepAliveSeconds = 30; });
    s->addRequest("0001", "0000000001", "P", "ANA", "F0001");
    for (int line = 1; line <= 20; ++line)
      s->addItem("0001", "0000000001", QString::number(line).rightJustified(10, '0'), line, 1.5);
    return s;
  }();
  return *instance;
}

// Signs in once per process; later calls return a copy of the cached headers.
httplib::Headers signedIn() {
  static const httplib::Headers headers = [] {
    httplib::Client client("127.0.0.1", server().port());
    const auto answer = client.Post(
        "/session",
        R"({"operator":"ANA","password":")" + TestServer::password("ANA").toStdString() + R"("})",
        "application/json");
    const std::string body = answer ? answer->body : std::string();
    // 11 is the length of "session":" with its quotes. In {"session":"abc"} the match is at 1, so
    // start is 12, the closing quote is at 15 and the token is the 3 characters between.
    const size_t start = body.find("\"session\":\"") + 11;
    return httplib::Headers{{"X-Rqm-Session", body.substr(start, body.find('"', start) - start)}};
  }();
  return headers;
}

// The call log goes to standard error: to /dev/null while the benchmarks run.
void quietStandardError() {
  // The static makes the redirection happen once. It is not undone, so later messages on standard
  // error are lost too.
  static const bool done = [] {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(null);
    return true;
  }();
  (void)done;
}

// The filter rule is process-wide and stays set on return, so each run sets its own, whichever
// benchmark came before.
void getItens(benchmark::State& state, bool logged) {
  quietStandardError();
  httplib::Client client("127.0.0.1", server().port());
  signedIn();
  // After the server's fixture, which turns the log off.
  QLoggingCategory::setFilterRules(logged ? "rqm.appserver.info=true" : "rqm.appserver.info=false");
  // One connection serves all iterations, which keeps the TCP handshake out of the timing.
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const std::string body =
      R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000001"]})";
  // Warm: the connection, SQLite's pages and prepared statements, the allocator.
  for (int i = 0; i < 500; ++i)
    client.Post("/rpc/Rqm00500.rdmSoliSupri", signedIn(), body, "application/json");
  // Timing starts here, leaving out the setup and the warm-up, which repeat each time the library
  // enters this function.
  for (auto _ : state) {
    // Copying the cached headers is part of the measured time, equally with the log on and off.
    auto answer = client.Post("/rpc/Rqm00500.rdmSoliSupri", signedIn(), body, "application/json");
    // Status 200 is not enough: the body must also contain this exact text, without a space after
    // the colon.
    if (!answer || answer->status != 200 || answer->body.find("\"ok\":true") == std::string::npos)
      state.SkipWithError("call failed");
    benchmark::DoNotOptimize(answer->body.size());
  }
}

void BM_GetItens20LinesLogOff(benchmark::State& state) {
  getItens(state, false);
}
BENCHMARK(BM_GetItens20LinesLogOff)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Its difference from the LogOff time is the cost of the log.
void BM_GetItens20LinesLogOn(benchmark::State& state) {
  getItens(state, true);
}
BENCHMARK(BM_GetItens20LinesLogOn)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// What a call's observation adds, alone: the counters and histogram, the line, its write.
void BM_CountAndLogOneCall(benchmark::State& state) {
  quietStandardError();
  // Separate from the server's own metrics and new on each entry.
  rqm::appserver::observe::Metrics metrics({"GetFiltroSoliSupri", "getItens", "SetSoliSupri",
                                            "ConfirmaSoli", "EnviaEmail", "getProposta",
                                            "SetItens"});
  const QString method = QStringLiteral("getItens"), outcome = QStringLiteral("ok");
  for (auto _ : state) {
    metrics.callFinished(method, outcome, 0.0012);
    // The timestamp is taken anew for each line, so reading the clock counts towards the result.
    rqm::appserver::observe::writeLine(
        rqm::appserver::observe::callLine({QDateTime::currentDateTimeUtc(),
                                           method,
                                           QStringLiteral("ANA"),
                                           outcome,
                                           1,
                                           QStringLiteral("server:8210"),
                                           {}}));
  }
}
BENCHMARK(BM_CountAndLogOneCall)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The server starts only when a getItens benchmark first needs it; BM_CountAndLogOneCall alone
// runs without it.
BENCHMARK_MAIN();
