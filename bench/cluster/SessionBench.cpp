// What the session check adds to a call: the check alone (one read of SESSAOOPER by its key)
// next to a whole call of the module on loopback. SQLite, or Firebird with RQM_FIREBIRD_URL.
#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include "appserver/access/SessionEndpoint.h"
#include "appserver/sql/ThreadDatabase.h"
#include "support/TestServer.h"

namespace {

using rqm::testing::TestServer;

TestServer& server() {
  static TestServer* instance = [] {
    QLoggingCategory::setFilterRules("rqm.appserver.info=false");
    return new TestServer(rqm::testing::Storage::FirebirdWhenConfigured,
                          [](rqm::appserver::ServerOptions& o) { o.keepAliveSeconds = 30; });
  }();
  return *instance;
}

// state.range(0): how long a checked session is trusted (0: every check reads the database).
void BM_SessionCheck(benchmark::State& state) {
  rqm::appserver::ThreadDatabase database(
      rqm::db::DatabaseUrl::parse(server().options().databaseUrl));
  rqm::appserver::ServerOptions options = server().options();
  options.access.sessionCacheSeconds = int(state.range(0));
  rqm::appserver::SessionEndpoint sessions(options, database);
  const QByteArray body = QJsonDocument(QJsonObject{{"operator", "ANA"}, {"password", "ana-demo"}})
                              .toJson(QJsonDocument::Compact);
  const QString token =
      QJsonDocument::fromJson(sessions.signIn(body, "127.0.0.1").body)["session"].toString();
  for (auto _ : state) {
    const auto caller = sessions.authenticate(token, "ANA");
    if (!caller.admitted) state.SkipWithError("the session was refused");
    benchmark::DoNotOptimize(caller);
  }
}
BENCHMARK(BM_SessionCheck)->Arg(0)->Arg(5)->UseRealTime();

void BM_CallWithSession(benchmark::State& state) {
  auto connection = server().connect("ANA");
  for (auto _ : state)
    benchmark::DoNotOptimize(
        connection->AppServer().Call("getProposta", {QStringLiteral("0000012345")}));
}
BENCHMARK(BM_CallWithSession)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
