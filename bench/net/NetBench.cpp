// Round trips, the large list and concurrent confirms against the application server on
// loopback, next to a bare HTTP echo on the same server library.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSqlDatabase>

#include "appserver/module/SoliSupriModule.h"
#include "appserver/observe/CallLog.h"
#include "appserver/observe/Metrics.h"
#include "appserver/rpc/RpcEndpoint.h"
#include "appserver/sql/ThreadDatabase.h"
#include "bench/Smoke.h"
#include "host/data/JsonText.h"
#include "host/forms/UserInterfacePort.h"
#include "host/net/WireReader.h"
#include "host/net/WireValue.h"
#include "host/services/Ambiente.h"
#include "host/services/ScriptedUserInterface.h"
#include "screen/SoliSupriServer.h"
#include "support/ClientScreen.h"

namespace {

using rqm::testing::ClientScreen;
using rqm::testing::TestServer;

// The busy animation of the list goes through the user-interface port.
void installUserInterface() {
  static rqm::ScriptedUserInterface ui;
  rqm::setUserInterface(&ui);
}

int listedRequests() {
  return rqm::bench::sized(10000, 20);
}

// One server for every benchmark: 20 lines on request 0001/0000000001 and 10,000 requests that
// ANA raised, so that she sees all of them.
TestServer& server() {
  static TestServer* instance = [] {
    QLoggingCategory::setFilterRules("rqm.appserver.info=false");
    auto* s = new TestServer(rqm::testing::Storage::Sqlite, [](rqm::appserver::ServerOptions& o) {
      o.keepAliveSeconds = 30;
      // The installed server's clock, not the tests' fixed local time
      // (a local-time conversion on every call).
      o.clock = &rqm::appserver::systemClock;
    });
    s->db().transaction();
    for (int n = 1; n <= listedRequests(); ++n)
      s->addRequest("0001", QString::number(n).rightJustified(10, '0'), n % 4 ? "P" : "A", "ANA",
                    n % 2 ? "F0001" : "F0002", "001", "2026-11-20");
    for (int line = 1; line <= 20; ++line)
      s->addItem("0001", "0000000001", QString::number(line).rightJustified(10, '0'), line, 1.5);
    // A second request with 200 lines: the cost of each further line.
    s->addRequest("0002", "0000000001", "P", "ANA", "F0001", "001", "2026-11-20");
    for (int line = 1; line <= 200; ++line)
      s->addItem("0002", "0000000001", QString::number(line).rightJustified(10, '0'), line, 1.5);
    s->db().commit();
    return s;
  }();
  return *instance;
}

// The headers of a raw call by ANA, signed in with her demo password.
httplib::Headers signedIn() {
  static const httplib::Headers headers = [] {
    httplib::Client client("127.0.0.1", server().port());
    const auto answer = client.Post(
        "/session",
        R"({"operator":"ANA","password":")" + TestServer::password("ANA").toStdString() + R"("})",
        "application/json");
    std::string session;
    if (answer) {
      const size_t at = answer->body.find("\"session\":\"");
      if (at != std::string::npos)
        session = answer->body.substr(at + 11, answer->body.find('"', at + 11) - at - 11);
    }
    return httplib::Headers{{"X-Rqm-Operator", "ANA"}, {"X-Rqm-Session", session}};
  }();
  return headers;
}

// The bare echo: the same HTTP library and settings, no JSON, no database.
int echoPort() {
  static int port = [] {
    static httplib::Server echo;
    echo.new_task_queue = [] { return new httplib::ThreadPool(32); };
    echo.set_tcp_nodelay(true);
    echo.set_keep_alive_timeout(30);
    echo.set_keep_alive_max_count(100000);
    echo.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.body, "application/json");
    });
    const int p = echo.bind_to_any_port("127.0.0.1");
    // Serves until the process ends; a joinable static thread would abort the exit.
    std::thread([] { echo.listen_after_bind(); }).detach();
    while (!echo.is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return p;
  }();
  return port;
}

void BM_BareEcho(benchmark::State& state) {
  httplib::Client client("127.0.0.1", echoPort());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const std::string body =
      R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000001"]})";
  for (auto _ : state) {
    auto answer = client.Post("/echo", body, "application/json");
    if (!answer) state.SkipWithError("echo failed");
    benchmark::DoNotOptimize(answer->body.size());
  }
}
BENCHMARK(BM_BareEcho)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// getItens of the empty key (no statement, an empty packet) as raw HTTP: the fixed cost of a call.
void BM_GetItensEmptyKeyRawHttp(benchmark::State& state) {
  httplib::Client client("127.0.0.1", server().port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["",""]})";
  for (auto _ : state) {
    auto answer = client.Post("/rpc/Rqm00500.rdmSoliSupri", signedIn(), body, "application/json");
    if (!answer || answer->status != 200) state.SkipWithError("call failed");
    benchmark::DoNotOptimize(answer->body.size());
  }
}
BENCHMARK(BM_GetItensEmptyKeyRawHttp)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// getItens of 20 lines straight into the endpoint, without HTTP: the server's own work.
void BM_GetItens20LinesInProcess(benchmark::State& state) {
  rqm::appserver::ThreadDatabase database(
      rqm::db::DatabaseUrl::parse(server().options().databaseUrl));
  const rqm::appserver::SoliSupriModule module(server().options(), database);
  rqm::appserver::RpcEndpoint endpoint(module.methods());
  const QByteArray body =
      R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000001"]})";
  for (auto _ : state)
    benchmark::DoNotOptimize(endpoint.handle(body, "ANA").body.size());
}
BENCHMARK(BM_GetItens20LinesInProcess)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The same for the empty key: the endpoint's own cost, without a statement.
void BM_GetItensEmptyKeyInProcess(benchmark::State& state) {
  rqm::appserver::ThreadDatabase database(
      rqm::db::DatabaseUrl::parse(server().options().databaseUrl));
  const rqm::appserver::SoliSupriModule module(server().options(), database);
  rqm::appserver::RpcEndpoint endpoint(module.methods());
  const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["",""]})";
  for (auto _ : state)
    benchmark::DoNotOptimize(endpoint.handle(body, "ANA").body.size());
}
BENCHMARK(BM_GetItensEmptyKeyInProcess)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// A call's message as the client writes it, beside the same message made through a JSON
// document as the client made it before: getItens's two keys, and a confirm-like call whose
// second argument is a packet of 20 item lines.
QVariantList confirmArguments() {
  RecordPacket lines;
  lines.fields = rqm::appserver::itemFields();
  for (int line = 1; line <= 20; ++line) {
    QVariantList values;
    for (const rqm::FieldDef& field : lines.fields)
      values.append(field.type == TFieldType::ftString
                        ? QVariant(QString::number(line).rightJustified(field.size, '0'))
                        : QVariant(line * 1.5));
    lines.rows.append(rqm::Row::fromValues(lines.fields, values));
  }
  return {QVariant(), QVariant::fromValue(lines)};
}

QByteArray messageByJsonDocument(const QString& method, const QVariantList& arguments) {
  QJsonArray params;
  for (const QVariant& argument : arguments)
    params.append(rqm::net::toWire(argument));
  const QJsonObject call{{"jsonrpc", "2.0"}, {"id", 1.0}, {"method", method}, {"params", params}};
  return QJsonDocument(call).toJson(QJsonDocument::Compact);
}

QByteArray messageWritten(const QString& method, const QVariantList& arguments) {
  QByteArray out = R"({"id":1,"jsonrpc":"2.0","method":)";
  rqm::appendJsonString(out, method.toUtf8());
  out.append(R"(,"params":[)");
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (i) out.append(',');
    rqm::net::appendWire(out, arguments[i]);
  }
  out.append("]}");
  return out;
}

void BM_CallMessage(benchmark::State& state, bool written, bool confirm) {
  const QVariantList arguments =
      confirm ? confirmArguments() : QVariantList{QString("0001"), QString("0000000001")};
  const QString method = confirm ? "ConfirmaSoli" : "getItens";
  for (auto _ : state)
    benchmark::DoNotOptimize(written ? messageWritten(method, arguments)
                                     : messageByJsonDocument(method, arguments));
}
BENCHMARK_CAPTURE(BM_CallMessage, getItensByJsonDocument, false, false)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_CallMessage, getItensWritten, true, false)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_CallMessage, confirmByJsonDocument, false, true)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_CallMessage, confirmWritten, true, true)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true);

// getItens of 20 lines as raw HTTP: the server's share of the round trip.
void BM_GetItens20LinesRawHttp(benchmark::State& state) {
  httplib::Client client("127.0.0.1", server().port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const std::string body =
      R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000001"]})";
  for (auto _ : state) {
    auto answer = client.Post("/rpc/Rqm00500.rdmSoliSupri", signedIn(), body, "application/json");
    if (!answer || answer->status != 200) state.SkipWithError("call failed");
    benchmark::DoNotOptimize(answer->body.size());
  }
}
BENCHMARK(BM_GetItens20LinesRawHttp)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The client's share: reading the answer of getItens (20 lines) and loading it into cdsItens.
void BM_GetItens20LinesClientDecode(benchmark::State& state) {
  httplib::Client client("127.0.0.1", server().port());
  auto answer =
      client.Post("/rpc/Rqm00500.rdmSoliSupri", signedIn(),
                  R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000001"]})",
                  "application/json");
  const QByteArray bytes = QByteArray::fromStdString(answer->body);
  ClientScreen sets(server(), "ANA");
  for (auto _ : state) {
    const QVariantMap result = rqm::net::readWire(bytes).toMap()["result"].toMap();
    const QVariantMap envelope = result["value"].toMap();
    sets.items.SetData(envelope["payload"].value<RecordPacket>());
  }
}
BENCHMARK(BM_GetItens20LinesClientDecode)
    ->Repetitions(rqm::bench::repetitions(3))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// getItens of 20 lines through TNetConnection, the answer not loaded anywhere.
void BM_GetItens20LinesConnectionOnly(benchmark::State& state) {
  auto connection = server().connect("ANA");
  for (auto _ : state)
    benchmark::DoNotOptimize(connection->AppServer().Call("getItens", {"0001", "0000000001"}));
}
BENCHMARK(BM_GetItens20LinesConnectionOnly)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The client's transport as it was, on cpp-httplib, to set the lean keep-alive path beside it
// in one run.
class HttplibTransport : public rqm::net::RpcTransport {
 public:
  explicit HttplibTransport(const rqm::net::TransportSettings& s)
      : path_(s.path.toStdString()), client_(s.host.toStdString(), s.port) {
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
  }
  QByteArray post(const QByteArray& body, const QString& operatorCode) override {
    httplib::Headers headers{{"X-Rqm-Operator", operatorCode.toStdString()}};
    if (!session_.empty()) headers.emplace("X-Rqm-Session", session_);
    return bodyOf(
        client_.Post(path_, headers, body.constData(), size_t(body.size()), "application/json"));
  }
  void probe() override { bodyOf(client_.Get("/health")); }
  QByteArray signIn(const QByteArray& body) override {
    return bodyOf(
        client_.Post("/session", body.constData(), size_t(body.size()), "application/json"));
  }
  void setSession(const QString& session) override { session_ = session.toStdString(); }

 private:
  static QByteArray bodyOf(const httplib::Result& answer) {
    if (!answer) throw rqm::net::NoAnswer(QStringLiteral("no answer"));
    return QByteArray(answer->body.data(), qsizetype(answer->body.size()));
  }
  std::string path_, session_;
  httplib::Client client_;
};

// The same, the connection's transport on cpp-httplib.
void BM_GetItens20LinesConnectionOnlyHttplib(benchmark::State& state) {
  auto connection = server().connect("ANA");
  connection->Transport = [](const rqm::net::TransportSettings& s) {
    return std::make_unique<HttplibTransport>(s);
  };
  for (auto _ : state)
    benchmark::DoNotOptimize(connection->AppServer().Call("getItens", {"0001", "0000000001"}));
}
BENCHMARK(BM_GetItens20LinesConnectionOnlyHttplib)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// getItens of one request through the screen's interface into cdsItens, as ANA.
void getItensLoop(benchmark::State& state, const QString& branch, const QString& number,
                  int lines) {
  ClientScreen sets(server(), "ANA");
  Ambiente::Settings settings;
  settings.operador = "ANA";
  settings.senha = TestServer::password("ANA");
  settings.webPort = server().port();
  Ambiente::Configure(settings);
  TSoliSupriServer remote;
  remote.Conecta();
  for (auto _ : state) {
    remote.getItens(branch, number, sets.items);
    if (sets.items.RecordCount() != lines) state.SkipWithError("unexpected number of lines");
  }
}

// 20 lines.
void BM_GetItens20Lines(benchmark::State& state) {
  getItensLoop(state, "0001", "0000000001", 20);
}
BENCHMARK(BM_GetItens20Lines)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// 200 lines: with the 20 lines above, the cost of each further line end to end.
void BM_GetItens200Lines(benchmark::State& state) {
  getItensLoop(state, "0002", "0000000001", 200);
}
BENCHMARK(BM_GetItens200Lines)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The floor of a loopback HTTP call of the same size: nginx serving the very bytes of the
// answer of getItens as a static file, read by the client's HTTP library. Runs under
// bench/net/nginx-floor.sh, which starts nginx on RQM_NGINX_PORT over the folder RQM_NGINX_ROOT.
void nginxFloor(benchmark::State& state, const char* branch, const char* file) {
  const QByteArray port = qgetenv("RQM_NGINX_PORT"), root = qgetenv("RQM_NGINX_ROOT");
  if (port.isEmpty() || root.isEmpty()) {
    state.SkipWithError("run it through bench/net/nginx-floor.sh");
    return;
  }
  httplib::Client ours("127.0.0.1", server().port());
  const std::string call =
      std::string(R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":[")") + branch +
      R"(","0000000001"]})";
  auto answer = ours.Post("/rpc/Rqm00500.rdmSoliSupri", signedIn(), call, "application/json");
  QFile out(QString::fromLocal8Bit(root) + "/" + file);
  if (!answer || !out.open(QIODevice::WriteOnly)) {
    state.SkipWithError("could not write the answer for nginx");
    return;
  }
  out.write(answer->body.data(), qint64(answer->body.size()));
  out.close();
  httplib::Client client("127.0.0.1", port.toInt());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const std::string path = std::string("/") + file;
  for (auto _ : state) {
    auto got = client.Get(path);
    if (!got || got->status != 200 || got->body.size() != answer->body.size())
      state.SkipWithError("nginx did not serve the answer");
    benchmark::DoNotOptimize(got->body.size());
  }
}
void BM_NginxFloor20Lines(benchmark::State& state) {
  nginxFloor(state, "0001", "items20.json");
}
BENCHMARK(BM_NginxFloor20Lines)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
void BM_NginxFloor200Lines(benchmark::State& state) {
  nginxFloor(state, "0002", "items200.json");
}
BENCHMARK(BM_NginxFloor200Lines)
    ->Repetitions(rqm::bench::repetitions(7))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// GetFiltroSoliSupri of 10,000 requests, end to end into cdsSoliSupri.
void BM_List10000Requests(benchmark::State& state) {
  installUserInterface();
  ClientScreen sets(server(), "ANA");
  Ambiente::Settings settings;
  settings.operador = "ANA";
  settings.senha = TestServer::password("ANA");
  settings.webPort = server().port();
  Ambiente::Configure(settings);
  TSoliSupriServer remote;
  remote.Conecta();
  for (auto _ : state) {
    QString types, suppliers, situations;
    remote.GetFiltroSoliSupri(types, suppliers, situations, {}, {}, "ANA", sets.requests);
    // Hers on branch 0001 and the one of 200 lines.
    if (sets.requests.RecordCount() != listedRequests() + 1)
      state.SkipWithError("not every request");
  }
}
BENCHMARK(BM_List10000Requests)
    ->Repetitions(rqm::bench::repetitions(5))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// New requests of one branch with three lines each, confirmed by 8 clients at once.
void BM_ConcurrentConfirms(benchmark::State& state) {
  TestServer& s = server();
  ClientScreen sets(s, "JOAO");
  for (auto _ : state) {
    sets.requests.EmptyDataSet();
    sets.items.EmptyDataSet();
    sets.requests.MergeChangeLog();
    sets.items.MergeChangeLog();
    sets.newRequest("0003", "F0003");
    for (int line = 1; line <= 3; ++line)
      sets.newLine("0003", "", QString::number(line).rightJustified(10, '0'), 1, 1);
    if (!sets.confirm().ok) state.SkipWithError("confirm refused");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConcurrentConfirms)
    ->Threads(8)
    ->UseRealTime()
    ->MinTime(rqm::bench::minTime(2.0))
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The call log goes to standard error: to /dev/null while a benchmark of it runs.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~QuietStandardError() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// getItens of 20 lines as raw HTTP with the call log off and on: what observing a call costs.
void getItens20Lines(benchmark::State& state, bool logged) {
  httplib::Client client("127.0.0.1", server().port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const httplib::Headers headers = signedIn();
  const QuietStandardError quiet;
  QLoggingCategory::setFilterRules(logged ? "rqm.appserver.info=true" : "rqm.appserver.info=false");
  const std::string body =
      R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000001"]})";
  // Warm: the connection, SQLite's pages and statements, the allocator.
  for (int i = 0; i < 500; ++i)
    client.Post("/rpc/Rqm00500.rdmSoliSupri", headers, body, "application/json");
  for (auto _ : state) {
    auto answer = client.Post("/rpc/Rqm00500.rdmSoliSupri", headers, body, "application/json");
    if (!answer || answer->status != 200) state.SkipWithError("call failed");
    benchmark::DoNotOptimize(answer->body.size());
  }
  QLoggingCategory::setFilterRules("rqm.appserver.info=false");
}

void BM_GetItens20LinesLogOff(benchmark::State& state) {
  getItens20Lines(state, false);
}
BENCHMARK(BM_GetItens20LinesLogOff)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_GetItens20LinesLogOn(benchmark::State& state) {
  getItens20Lines(state, true);
}
BENCHMARK(BM_GetItens20LinesLogOn)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// What a call's observation adds, alone: the counter and histogram, the log line, its write.
void BM_CountAndLogOneCall(benchmark::State& state) {
  const QuietStandardError quiet;
  rqm::appserver::observe::Metrics metrics({"GetFiltroSoliSupri", "getItens", "SetSoliSupri",
                                            "ConfirmaSoli", "EnviaEmail", "getProposta",
                                            "SetItens"});
  const QString method = QStringLiteral("getItens"), outcome = QStringLiteral("ok");
  for (auto _ : state) {
    metrics.callFinished(method, outcome, 0.0012);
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

BENCHMARK_MAIN();
