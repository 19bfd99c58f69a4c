// What the screen-test harness costs: a screen call through the test proxy next to the same call
// straight to the server, and preparing a fresh SQLite demo database as every screen test does.
#include <benchmark/benchmark.h>

#include <QLoggingCategory>
#include <QTemporaryDir>

#include "bench/Smoke.h"
#include "host/forms/UserInterfacePort.h"
#include "host/services/Ambiente.h"
#include "host/services/ScriptedUserInterface.h"
#include "screen/SoliSupriServer.h"
#include "support/RpcProxy.h"
#include "support/ScreenDatabase.h"
#include "support/TestServer.h"

namespace {

using rqm::testing::TestServer;

TestServer& server() {
  static TestServer* instance = [] {
    QLoggingCategory::setFilterRules("rqm.appserver.info=false");
    static rqm::ScriptedUserInterface ui;
    rqm::setUserInterface(&ui);
    auto* s = new TestServer(rqm::testing::Storage::Sqlite,
                             [](rqm::appserver::ServerOptions& o) { o.keepAliveSeconds = 30; });
    s->addRequest("0001", "0000000001", "P", "ANA", "F0001");
    for (int line = 1; line <= 20; ++line)
      s->addItem("0001", "0000000001", QString::number(line).rightJustified(10, '0'), line, 1.5);
    return s;
  }();
  return *instance;
}

// getItens of 20 lines through the screen's interface, to `port`.
void getItensThrough(benchmark::State& state, int port) {
  Ambiente::Settings settings;
  settings.operador = QStringLiteral("ANA");
  settings.senha = TestServer::password(settings.operador);
  settings.webPort = port;
  Ambiente::Configure(settings);
  TSoliSupriServer remote;
  remote.Conecta();
  TClientDataSet items;
  for (auto _ : state)
    remote.getItens(QStringLiteral("0001"), QStringLiteral("0000000001"), items);
}

void BM_GetItensDirect(benchmark::State& state) {
  getItensThrough(state, server().port());
}
BENCHMARK(BM_GetItensDirect)
    ->Repetitions(rqm::bench::repetitions(5))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_GetItensThroughTheTestProxy(benchmark::State& state) {
  static rqm::harness::RpcProxy proxy(server().port());
  getItensThrough(state, proxy.port());
}
BENCHMARK(BM_GetItensThroughTheTestProxy)
    ->Repetitions(rqm::bench::repetitions(5))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// A screen test's database: a new SQLite file with the schema and the demo data.
void BM_FreshSqliteDemoDatabase(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir;
    rqm::harness::ScreenDatabase database(rqm::harness::ScreenDatabaseKind::Sqlite, dir.path());
    benchmark::DoNotOptimize(database.url());
  }
}
BENCHMARK(BM_FreshSqliteDemoDatabase)
    ->Repetitions(rqm::bench::repetitions(3))
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
