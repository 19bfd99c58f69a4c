// What GET /metrics counts and who may read it, and the one log line of a call.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "appserver/observe/CallLog.h"
#include "appserver/observe/Metrics.h"
#include "appserver/observe/MetricsAccess.h"
#include "support/ClientScreen.h"
#include "support/RawClient.h"
#include "support/ServerProcess.h"
#include "support/TestServer.h"

namespace rqm::testing {
namespace {

using Series = std::map<std::string, double>;

// Every sample of a scrape, by its name and labels as written.
Series parse(const std::string& text) {
  // Reads the Prometheus text format into a map from sample to value. The key keeps the labels as
  // the server wrote them, so an expected key must match in label order and quoting too. A sample
  // written twice would leave just its last value.
  Series series;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The `# HELP` and `# TYPE` lines carry no value. A test that cares about them has to search
    // the raw text.
    if (line.empty() || line[0] == '#') continue;
    // Split at the last space, because a label value may itself hold spaces. `rqm_open_connections
    // 7` becomes the key `rqm_open_connections` with 7.0. This needs samples without a trailing
    // timestamp, which would be taken for the value.
    const size_t space = line.rfind(' ');
    series[line.substr(0, space)] = std::stod(line.substr(space + 1));
  }
  return series;
}

// Drives the counters directly, without a server. The constructor receives the known method names,
// and whatever else is called must be counted under `other`.
TEST(MetricsTest, CountsByMethodAndOutcomeAndLumpsUnknownMethods) {
  appserver::observe::Metrics metrics({"getItens", "ConfirmaSoli"});
  // The durations are spread so that the getItens calls fall on different sides of the bucket
  // bounds checked below.
  const struct {
    const char* method;
    const char* outcome;
    double seconds;
  } calls[] = {
      {"getItens", "ok", 0.0004},    {"getItens", "ok", 0.003},
      {"getItens", "refused", 0.02}, {"ConfirmaSoli", "failed", 0.3},
      {"made-up", "ok", 0.001},      {"getItens", "error -32602", 12.0},
  };
  // Buckets are cumulative: of getItens' 0.0004, 0.003, 0.02 and 12 seconds, one is within 0.001,
  // two within 0.005, three within 10 and all four within +Inf. They add up to 12.0234. The
  // outcome `error -32602` must lose its code and count as plain `error`, which keeps the label's
  // values few.
  for (const auto& c : calls)
    metrics.callFinished(QString::fromUtf8(c.method), QString::fromUtf8(c.outcome), c.seconds);
  metrics.signIn(appserver::observe::SignIn::Limited);
  // True stands for a confirm whose key was seen before, expected below as `key="repeat"`.
  metrics.confirmStored(true);
  metrics.writerWaited(0.002);
  // The connection count is handed over as a function rather than a number; what it returns has to
  // appear as the sample's value.
  metrics.setConnectionCount([] { return 7; });
  const std::string text = metrics.render().toStdString();
  const Series s = parse(text);
  // The ConfirmaSoli `ok` entry expects 0, not absence: a known method's outcomes must be written
  // out before they first occur.
  const std::pair<const char*, double> expected[] = {
      {R"(rqm_calls_total{method="getItens",outcome="ok"})", 2},
      {R"(rqm_calls_total{method="getItens",outcome="refused"})", 1},
      {R"(rqm_calls_total{method="getItens",outcome="error"})", 1},
      {R"(rqm_calls_total{method="ConfirmaSoli",outcome="failed"})", 1},
      {R"(rqm_calls_total{method="ConfirmaSoli",outcome="ok"})", 0},
      {R"(rqm_calls_total{method="other",outcome="ok"})", 1},
      {R"(rqm_call_duration_seconds_bucket{method="getItens",le="0.001"})", 1},
      {R"(rqm_call_duration_seconds_bucket{method="getItens",le="0.005"})", 2},
      {R"(rqm_call_duration_seconds_bucket{method="getItens",le="10"})", 3},
      {R"(rqm_call_duration_seconds_bucket{method="getItens",le="+Inf"})", 4},
      {R"(rqm_call_duration_seconds_count{method="getItens"})", 4},
      {R"(rqm_call_duration_seconds_sum{method="getItens"})", 12.0234},
      {R"(rqm_sign_ins_total{result="limited"})", 1},
      {R"(rqm_confirms_total{key="repeat"})", 1},
      {R"(rqm_sqlite_writer_wait_seconds_count)", 1},
      {R"(rqm_open_connections)", 7},
  };
  for (const auto& [name, value] : expected) {
    // Stops here when a series is absent, since `at` below would throw. The whole text is printed
    // to show what was written instead.
    ASSERT_TRUE(s.count(name)) << name << "\n" << text;
    EXPECT_DOUBLE_EQ(s.at(name), value) << name;
  }
  // A method name comes from the caller. Were it used as a label, each invented name would add a
  // series, so it must not appear anywhere in the text.
  EXPECT_EQ(text.find("made-up"), std::string::npos);
  // Searched in the raw text because `parse` drops the lines that begin with `#`.
  EXPECT_NE(text.find("# TYPE rqm_call_duration_seconds histogram\n"), std::string::npos);
}

TEST(CallLogTest, OneLogfmtLinePerCall) {
  // The empty last field is the detail; it must leave no `detail=` at all, unlike an empty method
  // or operator, which is written as `-`. The time keeps its 125 milliseconds.
  const QByteArray line =
      appserver::observe::callLine({QDateTime(QDate(2026, 12, 18), QTime(10, 30, 0, 125), Qt::UTC),
                                    "getItens",
                                    "ANA",
                                    "ok",
                                    3,
                                    "server:8210",
                                    {}});
  EXPECT_EQ(line,
            "time=2026-12-18T10:30:00.125Z method=getItens operator=ANA outcome=ok ms=3 "
            "instance=server:8210");
  // A time without milliseconds still gets three digits, `.000`, so the column has one width. The
  // detail holds spaces and is therefore quoted.
  const QByteArray refused =
      appserver::observe::callLine({QDateTime(QDate(2026, 12, 18), QTime(10, 30, 1), Qt::UTC),
                                    {},
                                    {},
                                    "not-admitted",
                                    0,
                                    "server:8210",
                                    "missing or wrong token"});
  EXPECT_EQ(refused,
            "time=2026-12-18T10:30:01.000Z method=- operator=- outcome=not-admitted ms=0 "
            "instance=server:8210 detail=\"missing or wrong token\"");
  // A space, an equals sign or a quote makes the value quoted, with quotes and backslashes
  // escaped. A line break becomes `?`, or one call could spread over two lines. Long values are
  // cut: 80 characters leave 64 and an ellipsis.
  const struct {
    QString value;
    QByteArray written;
  } values[] = {
      {"", "-"},
      {"error -32602", "\"error -32602\""},
      {"a=b", "\"a=b\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"two\nlines", "two?lines"},
      {QString(80, u'x'), QString(64, u'x').toUtf8() + "…"},
  };
  for (const auto& v : values)
    EXPECT_EQ(appserver::observe::logfmtValue(v.value), v.written) << v.value.toStdString();
}

// Runs a real server and talks to it over HTTP. GoogleTest builds the fixture anew for each test,
// so counts do not carry over from one test to the next through `server_`.
class ServerMetricsTest : public ::testing::Test {
 protected:
  // EXPECT is used because ASSERT cannot return from a function that yields a value. Without an
  // answer the result is an empty map, on which a later `at` throws.
  Series scrape() {
    // No Authorization header is sent, so the scrape relies on loopback being admitted without a
    // token.
    httplib::Client client("127.0.0.1", server_.port());
    const auto answer = client.Get("/metrics");
    EXPECT_TRUE(answer && answer->status == 200);
    return answer ? parse(answer->body) : Series{};
  }
  // Returns the session, or an empty string when the sign-in is refused or unanswered. Code and
  // password go into the JSON unescaped, so they must hold no quotes or backslashes.
  std::string signIn(const char* operatorCode, const char* password, int* status = nullptr) {
    httplib::Client client("127.0.0.1", server_.port());
    const auto answer = client.Post("/session",
                                    QStringLiteral(R"({"operator":"%1","password":"%2"})")
                                        .arg(operatorCode, password)
                                        .toStdString(),
                                    "application/json");
    if (status) *status = answer ? answer->status : 0;
    if (!answer || answer->status != 200) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(answer->body))
        .object()
        .value("session")
        .toString()
        .toStdString();
  }
  // Returns the HTTP status, or 0 if no answer came. An empty session sends no session header at
  // all, which is how a caller who never signed in is played.
  int call(const std::string& session, const std::string& body) {
    httplib::Client client("127.0.0.1", server_.port());
    httplib::Headers headers;
    if (!session.empty()) headers.emplace("X-Rqm-Session", session);
    const auto answer =
        client.Post("/rpc/Rqm00500.rdmSoliSupri", headers, body, "application/json");
    return answer ? answer->status : 0;
  }
  TestServer server_;
};

// Each step acts between two scrapes, and the difference must match its list exactly, so a counter
// that moves when it should not fails the test as well. The steps share one server and run in
// order.
TEST_F(ServerMetricsTest, CountersMoveAsCallsAreMade) {
  server_.addRequest("0001", "0000000007", "P", "ANA", "F0002");
  // Signed in before the first scrape, so this sign-in belongs to no step's difference.
  const std::string ana = signIn("ANA", "ana-demo");
  ASSERT_FALSE(ana.empty());
  // The raw string stops just after the quote that opens the second parameter; the number and
  // `"]}` complete it, giving `"params":["0001","0000000007"]}`.
  const auto items = [](const char* number) {
    return std::string(R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001",")") +
           number + "\"]}";
  };
  const struct {
    const char* name;
    std::function<void()> act;
    // A name listed twice must rise by two, as in the batch step, where two getItens calls travel
    // in one HTTP request.
    std::vector<const char*> moved;  // each up by one per mention; every other series stays
  } steps[] = {
      {"a sign-in",
       [&] { signIn("CARLOS", "carlos-demo"); },
       {R"(rqm_sign_ins_total{result="accepted"})"}},
      {"a wrong password",
       [&] { signIn("CARLOS", "guess"); },
       {R"(rqm_sign_ins_total{result="refused"})"}},
      {"a call without a session",
       [&] { call("", items("0000000007")); },
       {"rqm_calls_not_admitted_total"}},
      {"a read",
       [&] { call(ana, items("0000000007")); },
       {R"(rqm_calls_total{method="getItens",outcome="ok"})",
        R"(rqm_call_duration_seconds_count{method="getItens"})"}},
      {"a method the module has not",
       [&] { call(ana, R"({"jsonrpc":"2.0","id":1,"method":"dropTables","params":[]})"); },
       {R"(rqm_calls_total{method="other",outcome="error"})",
        R"(rqm_call_duration_seconds_count{method="other"})"}},
      {"a batch: each call counted",
       [&] {
         // Three calls in one body: two reads and one unknown method, so getItens rises by two and
         // `other` by one, each with its duration.
         call(ana, "[" + items("0000000007") + "," + items("0000000007") +
                       R"(,{"jsonrpc":"2.0","id":3,"method":"nope","params":[]}])");
       },
       {R"(rqm_calls_total{method="getItens",outcome="ok"})",
        R"(rqm_call_duration_seconds_count{method="getItens"})",
        R"(rqm_call_duration_seconds_count{method="getItens"})",
        R"(rqm_calls_total{method="getItens",outcome="ok"})",
        R"(rqm_calls_total{method="other",outcome="error"})",
        R"(rqm_call_duration_seconds_count{method="other"})"}},
      {"a request too large",
       [&] {
         // Only the headers are sent, announcing a billion bytes that never follow. The refusal
         // must therefore come from the announced length, and it counts as a refused HTTP request,
         // not as a call.
         RawClient raw(server_.port());
         raw.send("POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nX-Rqm-Session: " +
                  QByteArray::fromStdString(ana) + "\r\nContent-Length: 1000000000\r\n\r\n");
         EXPECT_TRUE(raw.readAnswer(3000).startsWith("HTTP/1.1 413"));
       },
       {R"(rqm_http_refused_total{status="413"})"}},
      {"a read the database fails",
       [&] {
         // This step has to stay last: with the table gone, no later getItens on this server could
         // succeed.
         server_.exec("DROP TABLE ITEMSOLISUPRI");
         call(ana, items("0000000007"));
       },
       {R"(rqm_calls_total{method="getItens",outcome="failed"})",
        R"(rqm_call_duration_seconds_count{method="getItens"})", "rqm_database_errors_total"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const Series before = scrape();
    step.act();
    const Series after = scrape();
    // Walks the later scrape so that a series appearing during the step is noticed too:
    // `before.at` throws for it and fails the test. Series must thus exist, at zero, from the
    // start.
    for (const auto& [name, value] : after) {
      // Bucket and sum samples depend on how long a call took, and the open connections on when
      // sockets close. The `_count` samples are still compared.
      if (name.find("_bucket") != std::string::npos || name.find("_sum") != std::string::npos ||
          name == "rqm_open_connections")
        continue;
      const auto moves = std::count_if(step.moved.begin(), step.moved.end(),
                                       [&](const char* m) { return name == m; });
      EXPECT_DOUBLE_EQ(value - before.at(name), double(moves)) << name;
    }
  }
}

// A keyed confirm and its repeat: counted apart, and the first waited for SQLite's writer.
TEST_F(ServerMetricsTest, ConfirmsAreCountedByKey) {
  ClientScreen screen(server_, "ANA");
  // Both rounds start from emptied datasets with no pending changes, so each sends one new request
  // with one line under the same key. The second round is then a repeat of the first.
  const auto confirm = [&] {
    screen.requests.EmptyDataSet();
    screen.items.EmptyDataSet();
    screen.requests.MergeChangeLog();
    screen.items.MergeChangeLog();
    screen.newRequest();
    screen.newLine("0001", "", "0000000001", 1, 1);
    QVariant requests = QVariant::fromValue(screen.requests.Delta());
    QVariant items = QVariant::fromValue(screen.items.Delta());
    return envelope(
        screen.call("ConfirmaSoli", {TRemoteArg::ByRef(requests), TRemoteArg::ByRef(items),
                                     "3c1e0f52-0b6e-4c59-9d0e-2f1e4a3b5c6d"}));
  };
  const Series before = scrape();
  ASSERT_TRUE(confirm().ok);
  ASSERT_TRUE(confirm().ok);
  const Series after = scrape();
  const auto moved = [&](const std::string& name) { return after.at(name) - before.at(name); };
  EXPECT_EQ(moved(R"(rqm_confirms_total{key="first"})"), 1);
  EXPECT_EQ(moved(R"(rqm_confirms_total{key="repeat"})"), 1);
  // The repeat is answered as a success too, so both calls count as `ok`; only the key counter
  // tells them apart.
  EXPECT_EQ(moved(R"(rqm_calls_total{method="ConfirmaSoli",outcome="ok"})"), 2);
  // A lower bound, because the number of times a confirm takes the writer is not what this test
  // fixes.
  EXPECT_GE(moved("rqm_sqlite_writer_wait_seconds_count"), 1);
  // The repeat must be recognised without any statement being counted as a database error.
  EXPECT_EQ(moved("rqm_database_errors_total"), 0);
}

// With no token configured, the address and the proxy headers decide. Once one is configured it
// alone decides: it admits from anywhere, and loopback without it is refused.
TEST(MetricsAccessTest, ThisMachineOrTheToken) {
  using appserver::observe::MetricsAccess;
  // The request's first field is the peer address and the second the Authorization value; a filled
  // third one marks a call passed on by a proxy. An unknown, empty address counts as not this
  // machine.
  const struct {
    const char* name;
    appserver::observe::MetricsRequest request;
    QByteArray token;
    MetricsAccess access;
  } cases[] = {
      {"IPv4 loopback", {"127.0.0.1", "", "", ""}, "", MetricsAccess::Allowed},
      {"another loopback address", {"127.0.0.53", "", "", ""}, "", MetricsAccess::Allowed},
      {"IPv6 loopback", {"::1", "", "", ""}, "", MetricsAccess::Allowed},
      {"IPv4 loopback as IPv6", {"::ffff:127.0.0.1", "", "", ""}, "", MetricsAccess::Allowed},
      {"another machine", {"192.0.2.7", "", "", ""}, "", MetricsAccess::NotThisMachine},
      {"a proxy on this machine",
       {"127.0.0.1", "", "192.0.2.7", ""},
       "",
       MetricsAccess::NotThisMachine},
      {"no address", {"", "", "", ""}, "", MetricsAccess::NotThisMachine},
      {"the token from anywhere",
       {"192.0.2.7", "Bearer s3cret", "", ""},
       "s3cret",
       MetricsAccess::Allowed},
      {"no token though one is set",
       {"127.0.0.1", "", "", ""},
       "s3cret",
       MetricsAccess::WrongToken},
      {"another scheme",
       {"127.0.0.1", "Basic s3cret", "", ""},
       "s3cret",
       MetricsAccess::WrongToken},
      {"a prefix of the token",
       {"127.0.0.1", "Bearer s3cre", "", ""},
       "s3cret",
       MetricsAccess::WrongToken},
  };
  for (const auto& c : cases)
    EXPECT_EQ(appserver::observe::metricsAccess(c.request, c.token), c.access) << c.name;
}

// The same rules seen over HTTP: not this machine gives 403, a missing or wrong token 401. Every
// case connects over loopback, so the 403s come from the proxy headers alone. The longer token
// would pass a check that only compared beginnings.
TEST(ServerMetricsGuardTest, MetricsAreForThisMachineOrTheMetricsToken) {
  const struct {
    const char* name;
    QString token;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"loopback, no token set", "", {}, 200},
      {"through a proxy, no token set", "", {{"X-Real-IP", "192.0.2.7"}}, 403},
      {"forwarded, no token set", "", {{"X-Forwarded-For", "192.0.2.7"}}, 403},
      {"token set, none sent", "scrape-me", {}, 401},
      {"token set, a wrong one", "scrape-me", {{"Authorization", "Bearer scrape-you"}}, 401},
      {"token set, a longer one", "scrape-me", {{"Authorization", "Bearer scrape-me2"}}, 401},
      {"token set and sent", "scrape-me", {{"Authorization", "Bearer scrape-me"}}, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A server per case, since the token is one of the options it is built with.
    TestServer server(Storage::Sqlite,
                      [&](appserver::ServerOptions& o) { o.metricsToken = c.token; });
    httplib::Client client("127.0.0.1", server.port());
    const auto answer = client.Get("/metrics", c.headers);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    // Compares two truths, so it checks both ways: a 200 must carry the metrics, and a refusal
    // must not leak them in its body.
    EXPECT_EQ(answer->body.find("rqm_calls_total") != std::string::npos, c.status == 200);
  }
}

// The real program: one logfmt line per call on standard error, a batch's calls each their own,
// and neither the password nor the session among them.
TEST(CallLogTest, EveryCallOfTheServerLeavesOneLineWithoutSecrets) {
  // Declared before the process and so destroyed after it: the program is gone before its database
  // and spool directory are removed.
  QTemporaryDir dir;
  QProcess process;
  process.setReadChannel(QProcess::StandardError);
  // Port 0 lets the system pick a free one, so parallel runs do not collide; the port chosen is
  // read from what the program prints.
  process.start(QStringLiteral(RQM_APPSERVER_BIN),
                {"--database", "sqlite:" + dir.filePath("rqm.db"), "--demo", "--port", "0",
                 "--mail-spool", dir.filePath("spool")});
  ASSERT_TRUE(process.waitForStarted(5000));
  QByteArray said;
  // What is read while looking for the port is kept in `said`, so the checks at the end also cover
  // the start-up output.
  const int port = listeningPort(process, 10000, &said);
  ASSERT_GT(port, 0) << said.toStdString();
  httplib::Client client("127.0.0.1", port);
  const auto signedIn =
      client.Post("/session", R"({"operator":"ANA","password":"ana-demo"})", "application/json");
  ASSERT_TRUE(signedIn && signedIn->status == 200);
  const std::string session = QJsonDocument::fromJson(QByteArray::fromStdString(signedIn->body))
                                  .object()
                                  .value("session")
                                  .toString()
                                  .toStdString();
  const std::string read =
      R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000001"]})";
  const httplib::Headers headers{{"X-Rqm-Session", session}};
  // This and the next two requests should leave 1 + 2 + 1 lines. The asserts only require that an
  // answer came; the outcomes are checked in the log.
  ASSERT_TRUE(client.Post("/rpc/Rqm00500.rdmSoliSupri", headers, read, "application/json"));
  ASSERT_TRUE(client.Post("/rpc/Rqm00500.rdmSoliSupri", headers, "[" + read + "," + read + "]",
                          "application/json"));
  // No session header this time. The call is turned away, and its line shows `-` for the method
  // although the body names one.
  ASSERT_TRUE(client.Post("/rpc/Rqm00500.rdmSoliSupri", read, "application/json"));
  process.terminate();
  // Waiting for the exit before reading the rest makes sure the last lines have been written.
  ASSERT_TRUE(process.waitForFinished(5000));
  said += process.readAllStandardError();

  QStringList lines;
  // Other start-up output is left out. The sign-in is not among the expected lines either, as it
  // is no call.
  for (const QString& line : QString::fromUtf8(said).split(u'\n'))
    if (line.startsWith("time=")) lines.append(line);
  // Captures method, operator, outcome and the optional detail. The anchors make a line with
  // anything extra fail.
  const QRegularExpression shape(QStringLiteral(
      "^time=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z method=(\\S+) operator=(\\S+) "
      "outcome=(\\S+) ms=\\d+ instance=\\S+:\\d+(?: detail=(.+))?$"));
  const QStringList expected = {
      "getItens ANA ok", "getItens ANA ok", "getItens ANA ok",
      "- - not-admitted \"sign in first: POST /session, then send the session in X-Rqm-Session\""};
  ASSERT_EQ(lines.size(), expected.size()) << said.toStdString();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QRegularExpressionMatch m = shape.match(lines[i]);
    ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
    // A line without detail captures an empty fourth part, so the join gives `getItens ANA ok `
    // and trimming takes off the last space.
    EXPECT_EQ(QStringList({m.captured(1), m.captured(2), m.captured(3), m.captured(4)})
                  .join(u' ')
                  .trimmed(),
              expected[i]);
  }
  // Searches everything the program wrote, not just the call lines, so a secret in any other
  // message fails too.
  EXPECT_FALSE(said.contains(QByteArray::fromStdString(session)));
  EXPECT_FALSE(said.contains("ana-demo"));
}

}  // namespace
}  // namespace rqm::testing
