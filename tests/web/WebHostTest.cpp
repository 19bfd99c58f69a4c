// rqm-web as a browser meets it: the page and its headers, sign-in through the real application
// server, the cookie, the WebSocket's checks, the relay to a session process of its own, and
// what happens when that process dies or the operator signs out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <thread>

#include "WebTestSupport.h"

namespace rqm::webtest {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// The status and body are copied out of the response for short test lines, while the whole
// response is kept so that a test can still look up a header.
struct Answer {
  int status = 0;
  std::string body;
  http::response<http::string_body> response;
  // A missing header reads as an empty string, so a test can check with empty() that a header was
  // not sent.
  std::string header(http::field f) const {
    auto it = response.find(f);
    return it == response.end() ? std::string() : std::string(it->value());
  }
};

// The parameter is the kind of database behind the application server. Each test gets its own
// backend, its own rqm-web process and its own log, so sessions and limits used up in one test
// don't reach the next.
class WebHostTest : public ::testing::TestWithParam<harness::ScreenDatabaseKind> {
 protected:
  void SetUp() override { startWeb({}); }

  // Derived fixtures call this from their own SetUp with more options. The skip and the ASSERTs
  // leave only this function, not the SetUp that called it, so the call has to stay the last
  // statement there: anything after it would run even with no host started. GoogleTest then leaves
  // out the test body by itself.
  void startWeb(std::vector<std::string> extra,
                const std::function<void(appserver::ServerOptions&)>& adjustServer = {}) {
    if (!databaseAvailable(GetParam())) GTEST_SKIP() << "no Firebird test server configured";
    // The backend has to be up first, because its port and database URL go into the arguments of
    // rqm-web below.
    backend = std::make_unique<DemoBackend>(GetParam(), adjustServer);
    log = backend->dir().toStdString() + "/rqm-web.log";
    // Port 0 lets the system pick a free port, so tests can run side by side. The port really
    // taken is read from the host's output further down.
    std::vector<std::string> args{"--port",
                                  "0",
                                  "--app-port",
                                  std::to_string(backend->port()),
                                  "--database",
                                  backend->databaseUrl().toStdString(),
                                  "--package",
                                  RQM_PACKAGE,
                                  "--session-program",
                                  RQM_WEB_SESSION};
    args.insert(args.end(), extra.begin(), extra.end());
    web = std::make_unique<ChildProcess>(RQM_WEB_HOST, args, log);
    // The wait for this first line is also the wait for the host to be ready. Its last word, split
    // at spaces, is the port: a line ending in " 40123" gives 40123. If the last word is no
    // number, toInt() gives 0 and the check below stops the test.
    const std::optional<QByteArray> line = web->readLine(10000);
    ASSERT_TRUE(line) << "rqm-web did not start";
    port = QString::fromUtf8(*line).section(QLatin1Char(' '), -1).toInt();
    ASSERT_GT(port, 0);
    // What a browser sends as Origin for a page of this host. It includes the port, so it can be
    // built only once the port is known.
    origin = "http://127.0.0.1:" + std::to_string(port);
  }

  // One blocking HTTP exchange on a connection of its own. Nothing is remembered between calls: a
  // test that wants to be signed in has to pass the Cookie header itself, and one that posts has
  // to pass Origin. A connection or read error is thrown and fails the test.
  Answer request(http::verb verb, const std::string& target, const std::string& body = {},
                 const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(std::chrono::seconds(20));
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), std::uint16_t(port)));
    http::request<http::string_body> req(verb, target, 11);
    req.set(http::field::host, "127.0.0.1");
    // set() replaces a field of the same name, so a caller's header wins over the Host given
    // above.
    for (const auto& [name, value] : headers)
      req.set(name, value);
    req.body() = body;
    // Works out Content-Length from the body, so it has to come after the body is set.
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    Answer answer;
    http::read(stream, buffer, answer.response);
    answer.status = int(answer.response.result_int());
    answer.body = answer.response.body();
    return answer;
  }

  // Signs in as the host's own page would, with the matching Origin. Code and password are pasted
  // into the JSON unescaped, so they must hold no quote or backslash.
  Answer signIn(const std::string& code, const std::string& password) {
    return request(http::verb::post, "/signin",
                   R"({"operator":")" + code + R"(","password":")" + password + R"("})",
                   {{"Origin", origin}, {"Content-Type", "application/json"}});
  }

  // The cookie's name and value from a Set-Cookie line.
  static std::string cookieOf(const Answer& a) {
    // Cuts off the attributes: "rqm_session=abc; HttpOnly" becomes "rqm_session=abc", the form a
    // Cookie header wants. Without a Set-Cookie header the result is empty.
    const std::string line = a.header(http::field::set_cookie);
    return line.substr(0, line.find(';'));
  }

  // Reads the file afresh on each call, since the host goes on writing to it. A file that can't be
  // opened reads as empty.
  QString logText() const {
    QFile file(QString::fromStdString(log));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // The process id the log gives for the newest session of `code`.
  pid_t sessionPid(const QString& code) const {
    // The code goes into the pattern as it is, so it must hold no characters special to a regular
    // expression.
    const QRegularExpression started(
        QStringLiteral("session of %1 started \\(process (\\d+)\\)").arg(code));
    // Each match overwrites the one before, which leaves the newest. With no match the result
    // stays 0, and callers must check for that before they pass it to kill().
    pid_t pid = 0;
    for (auto it = started.globalMatch(logText()); it.hasNext();)
      pid = it.next().captured(1).toInt();
    return pid;
  }

  // Members are destroyed in reverse order, so the web host object goes before the backend it was
  // started against.
  std::unique_ptr<DemoBackend> backend;
  std::unique_ptr<ChildProcess> web;
  std::string log;
  int port = 0;
  std::string origin;
};

// A page's WebSocket.
class PageClient {
 public:
  // Connects and upgrades in one step. When the host refuses the upgrade, the handshake throws
  // beast::system_error and no object exists; upgradeStatus relies on that.
  PageClient(int port, const std::string& origin, const std::string& cookie) : ws_(io_) {
    beast::get_lowest_layer(ws_).connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), std::uint16_t(port)));
    // The decorator runs while the handshake request is built, so it has to be set before
    // handshake(). An empty origin or cookie leaves the header out altogether, which is how the
    // tests ask for an upgrade without one.
    ws_.set_option(websocket::stream_base::decorator([=](websocket::request_type& req) {
      if (!origin.empty()) req.set(http::field::origin, origin);
      if (!cookie.empty()) req.set(http::field::cookie, cookie);
    }));
    ws_.handshake(response_, "127.0.0.1", "/ws");
  }

  void send(const std::string& text) {
    ws_.text(true);
    ws_.write(asio::buffer(text));
  }
  // The next message, or an empty object when the socket closed or `timeoutMs` passed.
  QJsonObject next(int timeoutMs = 20000) {
    beast::get_lowest_layer(ws_).expires_after(std::chrono::milliseconds(timeoutMs));
    beast::flat_buffer buffer;
    beast::error_code ec;
    ws_.read(buffer, ec);
    // Any read error counts as the end of the socket. A message that is not a JSON object also
    // comes back empty, but leaves `closed` as it was.
    if (ec) {
      closed = true;
      return {};
    }
    return QJsonDocument::fromJson(
               QByteArray::fromStdString(beast::buffers_to_string(buffer.data())))
        .object();
  }
  // Messages of other types met on the way are dropped, so waits have to be written in the order
  // the messages arrive. If the socket ends first the result is an empty object, whose fields read
  // as "" or 0, and the comparison in the test then fails.
  QJsonObject waitFor(const QString& type, int timeoutMs = 20000) {
    for (;;) {
      const QJsonObject m = next(timeoutMs);
      if (m.isEmpty() || m.value(QStringLiteral("type")).toString() == type) return m;
    }
  }
  bool closed = false;

 private:
  // Declared before ws_, which is built on it and has to be destroyed first.
  asio::io_context io_;
  websocket::response_type response_;
  websocket::stream<beast::tcp_stream> ws_;
};

// The status an upgrade is refused with (0 when it is accepted).
int upgradeStatus(int port, const std::string& origin, const std::string& cookie) {
  // The exception carries no HTTP status, and the response is lost with the half-built PageClient.
  // So a refused upgrade is asked for a second time, as a plain HTTP request with the same origin
  // and cookie, and the status is read from that answer.
  try {
    PageClient page(port, origin, cookie);
    return 0;
  } catch (const beast::system_error&) {
  }
  asio::io_context io;
  beast::tcp_stream stream(io);
  stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), std::uint16_t(port)));
  http::request<http::empty_body> req(http::verb::get, "/ws", 11);
  req.set(http::field::host, "127.0.0.1");
  req.set(http::field::connection, "Upgrade");
  req.set(http::field::upgrade, "websocket");
  req.set(http::field::sec_websocket_version, "13");
  // A WebSocket upgrade must carry a key. A fixed one will do here, as only the status of the
  // answer is looked at.
  req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  if (!origin.empty()) req.set(http::field::origin, origin);
  if (!cookie.empty()) req.set(http::field::cookie, cookie);
  http::write(stream, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response);
  return int(response.result_int());
}

// The client sends each target exactly as written, where a browser would first resolve the dots,
// so the path checks below really reach the host.
TEST_P(WebHostTest, ThePageComesWithAStrictPolicyAndNoInlineScript) {
  const Answer page = request(http::verb::get, "/");
  EXPECT_EQ(page.status, 200);
  const std::string policy(page.response["Content-Security-Policy"]);
  EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
  EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << policy;
  EXPECT_EQ(std::string(page.response["X-Content-Type-Options"]), "nosniff");
  EXPECT_EQ(page.body.find("<script>"), std::string::npos);
  EXPECT_NE(page.body.find(R"(<script type="module" src="app.js">)"), std::string::npos);
  EXPECT_EQ(request(http::verb::get, "/app.js").status, 200);
  // Only the page's own files: no path of the request's own choosing.
  for (const char* target : {"/../CMakeLists.txt", "/%2e%2e/web/CMakeLists.txt", "/etc/passwd"})
    EXPECT_EQ(request(http::verb::get, target).status, 404) << target;
  // Without a cookie there is no session to tell about.
  EXPECT_EQ(request(http::verb::get, "/me").status, 401);
}

TEST_P(WebHostTest, SignInGoesThroughTheApplicationServerAndKeepsThePasswordOutOfTheLog) {
  // Another site's page cannot sign in, nor a request without an origin.
  EXPECT_EQ(request(http::verb::post, "/signin", R"({"operator":"ADMIN","password":"admin-demo"})",
                    {{"Origin", "http://evil.example"}})
                .status,
            403);
  // The password is right in both of these requests, so the 403 can come only from the check of
  // the origin.
  EXPECT_EQ(request(http::verb::post, "/signin", R"({"operator":"ADMIN","password":"admin-demo"})")
                .status,
            403);
  const Answer wrong = signIn("ADMIN", "not-the-password");
  EXPECT_EQ(wrong.status, 401);
  EXPECT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(wrong.body))
                   .object()
                   .value(QStringLiteral("error"))
                   .toString()
                   .isEmpty());
  // A failed sign-in must not leave the browser with a cookie.
  EXPECT_TRUE(wrong.header(http::field::set_cookie).empty());

  // The operator's code is given in small letters here and is accepted all the same.
  const Answer right = signIn("admin", "admin-demo");
  ASSERT_EQ(right.status, 200) << right.body;
  const std::string cookie = right.header(http::field::set_cookie);
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
  // This host was started without secure-cookie. ConfiguredWebHostTest covers the opposite case.
  EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "served over plain HTTP";
  EXPECT_EQ(request(http::verb::get, "/me", {}, {{"Cookie", cookieOf(right)}}).status, 200);
  // Checked last, when both the accepted and the refused password have passed through the host.
  EXPECT_FALSE(logText().contains(QStringLiteral("admin-demo")));
  EXPECT_FALSE(logText().contains(QStringLiteral("not-the-password")));
}

TEST_P(WebHostTest, TheWebSocketChecksOriginAndSessionAndRelaysTheSessionProcess) {
  const Answer signedIn = signIn("ADMIN", "admin-demo");
  ASSERT_EQ(signedIn.status, 200);
  const std::string cookie = cookieOf(signedIn);
  // The cookie is valid in the first two calls, so the origin alone causes the 403. In the next
  // two the origin is right and the session is missing or unknown, which gives 401.
  EXPECT_EQ(upgradeStatus(port, "http://evil.example", cookie), 403);
  EXPECT_EQ(upgradeStatus(port, "", cookie), 403);
  EXPECT_EQ(upgradeStatus(port, origin, ""), 401);
  EXPECT_EQ(upgradeStatus(port, origin, "rqm_session=" + std::string(64, 'a')), 401);

  PageClient page(port, origin, cookie);
  // "ready" has to be awaited before "picture": waiting for the picture first would drop it.
  EXPECT_EQ(page.waitFor(QStringLiteral("ready")).value(QStringLiteral("operator")).toString(),
            QStringLiteral("ADMIN"));
  const QJsonObject picture = page.waitFor(QStringLiteral("picture"));
  EXPECT_EQ(picture.value(QStringLiteral("forms")).toArray().size(), 2);
  // A message over the limit, one that is no JSON, and the host's own "attach" are refused by
  // the host; the session goes on.
  page.send(std::string(100 * 1024, ' '));
  // The message just sent is 102400 characters of blanks. The refusal must also give a reason.
  EXPECT_EQ(
      page.waitFor(QStringLiteral("refused")).value(QStringLiteral("reason")).toString().isEmpty(),
      false);
  page.send("not json");
  // This refusal has to be taken off the socket, or the next wait would find it instead of the
  // answer to "attach".
  page.waitFor(QStringLiteral("refused"));
  page.send(R"({"op":"attach","seq":7})");
  EXPECT_EQ(page.waitFor(QStringLiteral("refused")).value(QStringLiteral("seq")).toInt(), 7);
  // The answers carry the seq of the request they belong to. A "done" for 8 shows that the click
  // got through after three refusals.
  page.send(R"({"op":"click","form":"frmFiltroSoliSupri","control":"sbtConfirma","seq":8})");
  EXPECT_EQ(page.waitFor(QStringLiteral("done")).value(QStringLiteral("seq")).toInt(), 8);
}

TEST_P(WebHostTest, AKilledSessionProcessEndsThatSessionAloneAndSaysSo) {
  const Answer admin = signIn("ADMIN", "admin-demo");
  const Answer ana = signIn("ANA", "ana-demo");
  ASSERT_EQ(admin.status, 200);
  ASSERT_EQ(ana.status, 200);
  PageClient adminPage(port, origin, cookieOf(admin));
  PageClient anaPage(port, origin, cookieOf(ana));
  // Both screens are up before anything is killed, so the log already names the process looked up
  // below.
  adminPage.waitFor(QStringLiteral("picture"));
  anaPage.waitFor(QStringLiteral("picture"));

  const pid_t pid = sessionPid(QStringLiteral("ADMIN"));
  // kill() with 0 would signal the test's own process group, so the lookup must have found a
  // process.
  ASSERT_GT(pid, 0);
  // SIGKILL can't be caught, so the session process has no chance to say anything itself: the
  // "ended" message has to come from the host.
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  const QJsonObject ended = adminPage.waitFor(QStringLiteral("ended"));
  EXPECT_EQ(ended.value(QStringLiteral("reason")).toString(), QStringLiteral("crashed"));
  EXPECT_FALSE(ended.value(QStringLiteral("message")).toString().isEmpty());
  // The crash ends the sign-in too, not just the socket: the old cookie is no longer accepted.
  EXPECT_EQ(request(http::verb::get, "/me", {}, {{"Cookie", cookieOf(admin)}}).status, 401);

  // The other operator's screen works on.
  anaPage.send(R"({"op":"click","form":"frmFiltroSoliSupri","control":"sbtConfirma","seq":1})");
  EXPECT_EQ(anaPage.waitFor(QStringLiteral("done")).value(QStringLiteral("seq")).toInt(), 1);
}

TEST_P(WebHostTest, SigningOutEndsTheSessionProcess) {
  const Answer admin = signIn("ADMIN", "admin-demo");
  ASSERT_EQ(admin.status, 200);
  PageClient page(port, origin, cookieOf(admin));
  page.waitFor(QStringLiteral("picture"));
  const pid_t pid = sessionPid(QStringLiteral("ADMIN"));
  ASSERT_GT(pid, 0);
  // Signing out is a request of its own, apart from the page's socket. The open page still has to
  // hear of it, which the wait for "ended" checks.
  const Answer out =
      request(http::verb::post, "/signout", {}, {{"Origin", origin}, {"Cookie", cookieOf(admin)}});
  EXPECT_EQ(out.status, 200);
  // Max-Age=0 makes the browser drop the cookie.
  EXPECT_NE(out.header(http::field::set_cookie).find("Max-Age=0"), std::string::npos);
  EXPECT_EQ(page.waitFor(QStringLiteral("ended")).value(QStringLiteral("reason")).toString(),
            QStringLiteral("signedOut"));
  // The process may take a moment to end, so it is polled up to 100 times, 50 ms apart, about 5
  // seconds in all.
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    // Signal 0 sends nothing and only asks whether the process exists. One that has ended but has
    // not been waited for by its parent still exists, so this also needs the ended process to be
    // reaped.
    gone = ::kill(pid, 0) != 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(gone) << "the session process still runs";
}

class LimitedWebHostTest : public WebHostTest {
 protected:
  void SetUp() override {
    // One session per operator, two in all, and an end after one idle second.
    startWeb({"--max-sessions-per-operator", "1", "--max-sessions", "2", "--idle-seconds", "1"});
  }
};

TEST_P(LimitedWebHostTest, LimitsRefuseWithAClearMessageAndIdleSessionsEnd) {
  // No page is opened in this test: signing in is enough to take a place. The sign-ins up to the
  // full one have to follow each other within the idle second, or an earlier session would end and
  // free its place.
  ASSERT_EQ(signIn("ADMIN", "admin-demo").status, 200);
  const Answer again = signIn("ADMIN", "admin-demo");
  EXPECT_EQ(again.status, 429);
  EXPECT_NE(again.body.find("ADMIN"), std::string::npos) << again.body;
  const Answer ana = signIn("ANA", "ana-demo");
  ASSERT_EQ(ana.status, 200);
  // This operator has no session yet, so the limit of one does not apply. Two places out of two
  // are taken, and the message must name that number.
  const Answer full = signIn("CARLOS", "carlos-demo");
  EXPECT_EQ(full.status, 429);
  EXPECT_NE(full.body.find("2"), std::string::npos) << full.body;
  // Nobody uses them: after the idle time both end, and their places are free again.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  // The pause was three times the idle time. The old cookie is refused, and the operator turned
  // away before now gets in.
  EXPECT_EQ(request(http::verb::get, "/me", {}, {{"Cookie", cookieOf(ana)}}).status, 401);
  EXPECT_EQ(signIn("CARLOS", "carlos-demo").status, 200);
}

// Behind nginx, and trusted by the application server as its proxy: every sign-in a browser
// causes, the check's and the module's own, counts against that browser's address.
class ProxiedWebHostTest : public WebHostTest {
 protected:
  // Both ends have to agree: the web host takes the browser's address from its proxy, and the
  // application server takes it from the web host. The allowance is set to just 2 sign-ins per
  // address, so one sign-in counted against the wrong address shows up.
  void SetUp() override {
    startWeb({"--trusted-proxy", "127.0.0.1"}, [](appserver::ServerOptions& o) {
      o.access.trustedProxies = {QStringLiteral("127.0.0.1")};
      o.access.signInsPerMinutePerAddress = 2;
      o.access.signInBurstPerAddress = 2;
    });
  }
  // What a browser at `address`, signed in as `code`, is told when it opens the screen and
  // confirms the filter (the first remote call): the first dialog's text, else "".
  std::string openScreen(const std::string& code, const std::string& password,
                         const std::string& address) {
    // Written out instead of calling signIn, because the request needs the X-Real-IP header that a
    // proxy would add.
    const Answer signedIn =
        request(http::verb::post, "/signin",
                R"({"operator":")" + code + R"(","password":")" + password + R"("})",
                {{"Origin", origin}, {"Content-Type", "application/json"}, {"X-Real-IP", address}});
    // Failures come back as text, so that the comparison with "" in the test prints what went
    // wrong.
    if (signedIn.status != 200) return "sign-in answered " + std::to_string(signedIn.status);
    PageClient page(port, origin, cookieOf(signedIn));
    const auto dialogText = [](const QJsonObject& dialog) {
      return dialog.value(QStringLiteral("text")).toString().toStdString();
    };
    const QJsonObject picture = page.waitFor(QStringLiteral("picture"));
    // A dialog may already be open in the first picture. It is then the answer, and the filter is
    // not confirmed.
    if (const QJsonArray open = picture.value(QStringLiteral("dialogs")).toArray(); !open.isEmpty())
      return dialogText(open.first().toObject());
    page.send(R"({"op":"click","form":"frmFiltroSoliSupri","control":"sbtConfirma","seq":1})");
    // Reads message by message, as waitFor can look for one type only and would drop a dialog that
    // arrives before "done".
    for (;;) {
      const QJsonObject m = page.next();
      const QString type = m.value(QStringLiteral("type")).toString();
      // Without this check a closed socket would keep the loop running for ever, as an empty
      // object has none of the types below.
      if (m.isEmpty()) return "the page's socket closed";
      if (type == u"dialog") return dialogText(m);
      if (type == u"done" || type == u"refused") return "";
    }
  }
};

TEST_P(ProxiedWebHostTest, TheModulesSignInCountsAgainstTheBrowserNotTheWebHost) {
  // Two sign-ins a minute per address, and each screen causes two: three browsers would have
  // run out of the web host's own allowance at the second.
  for (const auto& [code, password, address] :
       {std::tuple{"ADMIN", "admin-demo", "10.0.0.1"}, std::tuple{"ANA", "ana-demo", "10.0.0.2"},
        std::tuple{"CARLOS", "carlos-demo", "10.0.0.3"}}) {
    // Each address uses up its 2 sign-ins. Counted together for the web host they would be 6
    // against an allowance of 2.
    EXPECT_EQ(openScreen(code, password, address), "") << code;
  }
}

// The installed unit starts rqm-web with --config: the file's settings count, and the command
// line's win over them.
class ConfiguredWebHostTest : public WebHostTest {
 protected:
  void SetUp() override {
    // The path is kept in a member because a later test writes other text to the same file.
    config = configDir.filePath(QStringLiteral("web.conf")).toStdString();
    QFile file(QString::fromStdString(config));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text also tries the syntax: a comment line, a comment after a value, and blanks around
    // the equals sign.
    file.write(
        "# The limits of this web host\n"
        "max-sessions-per-operator = 1\n"
        "max-sessions = 1   # the command line gives 5\n"
        "secure-cookie = true\n");
    // Closed before the start, so that the text is on disk when the host reads it.
    file.close();
    startWeb({"--config", config, "--max-sessions", "5"});
  }
  QTemporaryDir configDir;
  std::string config;
};

TEST_P(ConfiguredWebHostTest, TheFilesSettingsCountAndTheCommandLineWins) {
  const Answer admin = signIn("ADMIN", "admin-demo");
  ASSERT_EQ(admin.status, 200) << admin.body;
  // The Secure attribute can come only from the file, as no option on the command line asks for
  // it.
  EXPECT_NE(admin.header(http::field::set_cookie).find("Secure"), std::string::npos);
  EXPECT_EQ(signIn("ADMIN", "admin-demo").status, 429)
      << "one session per operator, as the file says";
  // With the file's max-sessions of 1 this second session would be refused with 429.
  EXPECT_EQ(signIn("ANA", "ana-demo").status, 200) << "five in all, as the command line says";
}

// The host started by SetUp keeps running and plays no part here. Each case starts another process
// on a rewritten file and expects it to give up.
TEST_P(ConfiguredWebHostTest, AFaultyFileStopsTheStartNamingTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{"port = 0\nport\n", "line 2: not \"option = value\""},
                        Case{"secure-cookie = maybe\n", "secure-cookie is true or false"},
                        Case{"no-such-option = 1\n", "Unknown option 'no-such-option'"}}) {
    QFile file(QString::fromStdString(config));
    // Truncate clears the text of SetUp or of the case before, which could otherwise leave a tail
    // behind a shorter text.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.text);
    file.close();
    const std::string errors = configDir.filePath(QStringLiteral("errors.log")).toStdString();
    // Removed so that a message left by the case before can't satisfy this one. On the first round
    // there is no file, and the failed removal does no harm.
    QFile::remove(QString::fromStdString(errors));
    ChildProcess faulty(RQM_WEB_HOST, {"--config", config}, errors);
    const int status = faulty.wait(10000);
    // The process must end by itself with a code other than 0. Death by a signal makes WIFEXITED
    // false and fails the case.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << c.text;
    QFile log(QString::fromStdString(errors));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(c.message)) << c.text;
  }
}

const auto kBothDatabases =
    ::testing::Values(harness::ScreenDatabaseKind::Sqlite, harness::ScreenDatabaseKind::Firebird);
// An instantiation covers only the fixture it names, not those derived from it, so each fixture
// needs a line of its own here. The Firebird runs skip themselves in startWeb when no server is
// configured.
INSTANTIATE_TEST_SUITE_P(OnBoth, WebHostTest, kBothDatabases, databaseName);
INSTANTIATE_TEST_SUITE_P(OnBoth, LimitedWebHostTest, kBothDatabases, databaseName);
INSTANTIATE_TEST_SUITE_P(OnSqlite, ProxiedWebHostTest,
                         ::testing::Values(harness::ScreenDatabaseKind::Sqlite), databaseName);
INSTANTIATE_TEST_SUITE_P(OnSqlite, ConfiguredWebHostTest,
                         ::testing::Values(harness::ScreenDatabaseKind::Sqlite), databaseName);

}  // namespace
}  // namespace rqm::webtest
