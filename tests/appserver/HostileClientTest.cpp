// The server under clients that try to make it hold memory, threads or identities it should
// not: every byte counted before it is kept, calls only with a session, sign-ins that cannot
// be raced, slow readers that cost only their own connection, one operator one identity.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <atomic>
#include <thread>

#include "appserver/access/Passwords.h"
#include "appserver/rpc/Refusal.h"
#include "support/RawClient.h"
#include "support/RawHttp.h"
#include "support/TestServer.h"

namespace rqm::testing {
namespace {

const QByteArray kCall = R"({"jsonrpc":"2.0","id":1,"method":"getProposta","params":[""]})";

QByteArray sessionLine(int port, const QString& op = "ANA") {
  const httplib::Headers signedIn = sessionHeaders(port, op, TestServer::password(op));
  return "X-Rqm-Session: " + QByteArray::fromStdString(signedIn.find("X-Rqm-Session")->second) +
         "\r\n";
}

QByteArray chunkedHead(const QByteArray& session) {
  return "POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n" +
         session + "\r\n";
}

// The bytes the server holds for bodies and queued answers, once the connections that just
// ended have let go of theirs (a closed connection's last handler runs a moment after).
std::size_t heldOnceSettled(TestServer& server) {
  for (int i = 0; i < 100 && server.server().bodyBytesHeld() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return server.server().bodyBytesHeld();
}

QByteArray statusOf(const QByteArray& answer) {
  return answer.left(answer.indexOf("\r\n"));
}

TEST(EveryByteCounts, ChunkExtensionsAndTrailersHaveLimits) {
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) { o.maxBodyBytes = 4096; });
  const QByteArray session = sessionLine(server.port());
  const QByteArray body = kCall;
  const QByteArray size = QByteArray::number(body.size(), 16);
  const struct {
    const char* what;
    QByteArray chunks;
    const char* status;
  } cases[] = {
      {"a chunk extension larger than a head",
       size + ";x=" + QByteArray(200 * 1024, 'a') + "\r\n" + body + "\r\n0\r\n\r\n", "431"},
      {"trailers larger than a head",
       size + "\r\n" + body + "\r\n0\r\nX-Trailer: " + QByteArray(200 * 1024, 'b') + "\r\n\r\n",
       "431"},
      {"small chunks whose extensions pass the body's limit",
       [&] {
         QByteArray many;
         for (int i = 0; i < 200; ++i)
           many += "1;pad=" + QByteArray(40, 'p') + "\r\n \r\n";
         return many + size + "\r\n" + body + "\r\n0\r\n\r\n";
       }(),
       "413"},
      {"extensions and trailers within the limits",
       size + ";a=b\r\n" + body + "\r\n0\r\nX-Done: yes\r\n\r\n", "200"},
  };
  for (const auto& c : cases) {
    RawClient client(server.port());
    client.send(chunkedHead(session));
    client.send(c.chunks);
    const QByteArray answer = client.readUntilClosed(1500);
    EXPECT_EQ(statusOf(answer), QByteArray("HTTP/1.1 ") + c.status + " " +
                                    (c.status[0] == '2'   ? "OK"
                                     : c.status[1] == '3' ? "Request Header Fields Too Large"
                                                          : "Payload Too Large"))
        << c.what;
  }
  EXPECT_EQ(heldOnceSettled(server), 0u);
}

TEST(EveryByteCounts, ACallWithoutASessionIsRefusedBeforeItsBody) {
  TestServer server;
  RawClient client(server.port());
  // A body within the limit is announced but never sent: the refusal does not wait for it.
  client.send(
      "POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: x\r\nContent-Length: "
      "8000000\r\n\r\n{");
  const QByteArray answer = client.readUntilClosed(2000);
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 401")) << answer.left(200).toStdString();
  EXPECT_TRUE(answer.contains("-32010"));
  EXPECT_EQ(heldOnceSettled(server), 0u);

  // A sign-in's body is small: a larger one is refused as soon as it is announced.
  RawClient signIn(server.port());
  signIn.send("POST /session HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n{");
  EXPECT_TRUE(signIn.readUntilClosed(2000).startsWith("HTTP/1.1 413"));
}

TEST(EveryByteCounts, BodiesAcrossConnectionsStayWithinTheBudget) {
  TestServer server(Storage::Sqlite,
                    [](appserver::ServerOptions& o) { o.bodyBudgetBytes = 1024 * 1024; });
  const QByteArray session = sessionLine(server.port());
  const auto announce = [&](RawClient& client, qsizetype length, bool chunked) {
    client.send("POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: x\r\n" + session +
                (chunked ? QByteArray("Transfer-Encoding: chunked\r\n\r\n")
                         : "Content-Length: " + QByteArray::number(length) + "\r\n\r\n"));
  };
  // Two bodies of 400 KiB each, held open half sent, take most of the budget.
  RawClient first(server.port()), second(server.port());
  for (RawClient* client : {&first, &second}) {
    announce(*client, 400 * 1024, false);
    client->send(QByteArray(200 * 1024, ' '));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GE(server.server().bodyBytesHeld(), 800u * 1024);
  // A third declared one does not fit, nor does a chunked one that grows past what is left.
  RawClient third(server.port());
  announce(third, 400 * 1024, false);
  QByteArray answer = third.readUntilClosed(2000);
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 503")) << answer.left(200).toStdString();
  EXPECT_TRUE(answer.toLower().contains("retry-after: 1"));
  RawClient growing(server.port());
  announce(growing, 0, true);
  for (int i = 0; i < 40 && growing.send("2000\r\n" + QByteArray(0x2000, ' ') + "\r\n"); ++i) {
  }
  answer = growing.readUntilClosed(2000);
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 503")) << answer.left(200).toStdString();
  // Normal calls, whose bodies fit what is left, are served meanwhile.
  EXPECT_EQ(post(server.port(), kCall, sessionHeaders(server.port(), "ANA", "ana-demo")).status,
            200);
  // Once the held bodies end, their share is free again.
  first.send(QByteArray(200 * 1024, ' '));
  second.send(QByteArray(200 * 1024, ' '));
  EXPECT_TRUE(first.readAnswer(3000).startsWith("HTTP/1.1 200"));
  EXPECT_TRUE(second.readAnswer(3000).startsWith("HTTP/1.1 200"));
  EXPECT_EQ(heldOnceSettled(server), 0u);
}

TEST(EveryByteCounts, HeadIsAnsweredWhereGetIs) {
  TestServer server;
  RawClient client(server.port());
  client.send("HEAD /health HTTP/1.1\r\nHost: x\r\n\r\nGET /health HTTP/1.1\r\nHost: x\r\n\r\n");
  const QByteArray both = client.readUntilClosed(1000);
  EXPECT_TRUE(both.startsWith("HTTP/1.1 200")) << both.toStdString();
  // The HEAD answer's head tells the length of a body it does not send; the GET's follows.
  const qsizetype second = both.indexOf("HTTP/1.1 200", 10);
  ASSERT_GT(second, 0) << both.toStdString();
  EXPECT_TRUE(both.left(second).endsWith("\r\n\r\n"));
  EXPECT_TRUE(both.left(second).toLower().contains("content-length: 15"));
  EXPECT_TRUE(both.endsWith(R"({"status":"ok"})"));
}

TEST(Connections, OneAddressCannotTakeTheServer) {
  TestServer server(Storage::Sqlite,
                    [](appserver::ServerOptions& o) { o.maxConnectionsPerAddress = 4; });
  const QByteArray call = postRequest(server.port(), kCall);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the sign-in's connection ends
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 4; ++i)
    held.push_back(std::make_unique<RawClient>(server.port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  RawClient extra(server.port());
  extra.send(call);
  const QByteArray busy = extra.readUntilClosed(2000);
  EXPECT_TRUE(busy.startsWith("HTTP/1.1 503")) << busy.toStdString();
  held.pop_back();
  bool served = false;
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    RawClient client(server.port());
    client.send(call);
    served = client.readAnswer(2000).startsWith("HTTP/1.1 200");
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(served);
}

TEST(SlowReaders, ALongAnswerReadSlowlyDelaysNoOtherConnection) {
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) {
    o.workerThreads = 2;  // one event loop serves every connection
  });
  constexpr int kRequests = 20000;  // an answer of several MiB
  server.db().transaction();
  for (int n = 1; n <= kRequests; ++n)
    server.addRequest("0001", QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')), "P", "ANA",
                      "F0001", "004");
  server.db().commit();
  const QByteArray list = postRequest(
      server.port(),
      R"({"jsonrpc":"2.0","id":1,"method":"GetFiltroSoliSupri","params":["","","",null,null,"ANA"]})");
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 2; ++i) {  // each takes a worker; their loop must go on serving
    slow.push_back(std::make_unique<RawClient>(server.port(), 4096));
    slow.back()->send(list);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // their answers fill the sockets
  const QByteArray call = postRequest(server.port(), kCall);
  for (int round = 0; round < 4; ++round) {
    RawClient normal(server.port());
    QElapsedTimer timer;
    timer.start();
    normal.send(call);
    const QByteArray answer = normal.readAnswer(5000);
    // A loose bound: held behind a slow reader, it would be the answer deadline.
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << "round " << round;
    EXPECT_LT(timer.elapsed(), 50) << "round " << round;
  }
  // The slow readers still get their whole answers, however long they take.
  for (auto& client : slow) {
    const QByteArray all = client->readUntilClosed(300);
    EXPECT_TRUE(all.startsWith("HTTP/1.1 200")) << all.left(200).toStdString();
  }
}

TEST(SignInRaces, ConcurrentWrongPasswordsCheckAtMostTheLimit) {
  TestServer server(Storage::FirebirdWhenConfigured, [](appserver::ServerOptions& o) {
    o.access.refusedSignInDelayMs = 0;
    o.access.maxFailuresPerOperator = 5;
    o.access.maxFailuresPerAddress = 1000;
    o.access.signInsPerMinutePerAddress = 0;
    o.access.signInThreads = 8;
    o.workerThreads = 8;
  });
  // A second instance over the same database: the limit is the database's, not an instance's.
  appserver::AppServer second(server.options());
  second.start();
  for (const bool twoInstances : {false, true}) {
    const char* op = twoInstances ? "MARIA" : "JOAO";
    std::atomic<int> refused{0}, limited{0}, other{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 64; ++i)
      guessers.emplace_back([&, i] {
        const int port = twoInstances && i % 2 ? second.port() : server.port();
        const int status = signInRaw(port, op, "guess").status;
        (status == 401 ? refused : status == 429 ? limited : other)++;
      });
    for (std::thread& guesser : guessers)
      guesser.join();
    EXPECT_LE(refused.load(), 5) << op << ": passwords checked past the limit";
    EXPECT_EQ(refused + limited, 64) << other << " answered otherwise";
    EXPECT_EQ(signInRaw(server.port(), op, TestServer::password(op)).status, 429);
  }
}

TEST(SignInRaces, SignInsHaveAPoolAndARateOfTheirOwn) {
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) {
    o.access.refusedSignInDelayMs = 0;
    o.access.signInThreads = 1;
    o.access.signInQueue = 1;
    o.access.signInsPerMinutePerAddress = 6;
    o.access.signInBurstPerAddress = 6;
    o.access.trustedProxies = {"127.0.0.1"};
  });
  auto ana = server.connect("ANA");
  ASSERT_TRUE(envelope(ana->AppServer().Call("getProposta", {""})).ok);  // signed in: 1 of 6
  // The test's own connection holds the database's write lock: sign-ins wait for it.
  server.exec("BEGIN IMMEDIATE");
  std::atomic<int> served{0};
  std::vector<std::jthread> waiting;
  for (int i = 0; i < 2; ++i) {  // one checked, one queued: 2 and 3 of 6
    waiting.emplace_back(
        [&] { served += signInRaw(server.port(), "CARLOS", "carlos-demo").status == 200; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The pool is full: the next is told to come back, at once (4 of 6).
  const RawAnswer full = signInRaw(server.port(), "MARIA", "maria-demo");
  EXPECT_EQ(full.status, 503);
  EXPECT_EQ(full.retryAfter, "1");
  // The calls have workers of their own and go on meanwhile.
  EXPECT_TRUE(envelope(ana->AppServer().Call("getProposta", {""})).ok);
  server.exec("COMMIT");
  waiting.clear();
  EXPECT_EQ(served.load(), 2);
  // 5 and 6 of 6, good or bad; then the address must wait, whatever the password.
  EXPECT_EQ(signInRaw(server.port(), "MARIA", "maria-demo").status, 200);
  EXPECT_EQ(signInRaw(server.port(), "MARIA", "wrong").status, 401);
  const RawAnswer tooOften = signInRaw(server.port(), "MARIA", "maria-demo");
  EXPECT_EQ(tooOften.status, 429);
  EXPECT_FALSE(tooOften.retryAfter.empty());
  // Behind the trusted proxy, another caller has a rate of his own.
  EXPECT_EQ(signInRaw(server.port(), "MARIA", "maria-demo", {{"X-Real-IP", "10.0.0.7"}}).status,
            200);
}

TEST(OneIdentity, ACodeWithBlanksIsNoOperatorOnAnyDatabase) {
  TestServer server(Storage::FirebirdWhenConfigured);
  for (const char* code : {"ADMIN ", " ADMIN", "ADMIN\t", "admin"}) {
    const RawAnswer answer = signInRaw(server.port(), code, "admin-demo");
    EXPECT_TRUE(answer.status == 400 || answer.status == 401) << code << " " << answer.status;
    EXPECT_FALSE(answer.body.contains("session")) << code;
  }
  EXPECT_EQ(signInRaw(server.port(), "ADMIN", "admin-demo").status, 200);
  appserver::Sql sql(server.db(), server.dialect());
  const appserver::PasswordCost cheap{1, 64 * 1024};
  EXPECT_THROW(appserver::passwords::store(sql, "ADMIN ", "long enough", cheap, 0),
               appserver::Refusal);
}

TEST(OneIdentity, AnArgumentWithBlanksNamesNoOtherOperator) {
  TestServer server(Storage::FirebirdWhenConfigured);
  const httplib::Headers ana = sessionHeaders(server.port(), "ANA", "ana-demo");
  const RawAnswer list = post(
      server.port(),
      R"({"jsonrpc":"2.0","id":1,"method":"GetFiltroSoliSupri","params":["","","",null,null,"ANA "]})",
      ana);
  ASSERT_EQ(list.status, 200);
  EXPECT_FALSE(list.body["result"].toObject()["value"].toObject()["ok"].toBool());
}

TEST(BigNumbers, IdsKeepTheirDigitsHoweverLarge) {
  TestServer server;
  const httplib::Headers ana = sessionHeaders(server.port(), "ANA", "ana-demo");
  for (const QByteArray& id :
       {QByteArray("1e400"), QByteArray("-1E+99999"), "1" + QByteArray(100000, '7')}) {
    const QByteArray body =
        R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"getProposta","params":[""]})";
    httplib::Client client("127.0.0.1", server.port());
    const auto answer = client.Post("/rpc/Rqm00500.rdmSoliSupri", ana, body.constData(),
                                    size_t(body.size()), "application/json");
    ASSERT_TRUE(answer) << id.left(20).toStdString();
    EXPECT_EQ(answer->status, 200);
    const QByteArray text = QByteArray::fromStdString(answer->body);
    EXPECT_TRUE(text.startsWith(R"({"jsonrpc":"2.0","id":)" + id + R"(,"result")"))
        << text.left(100).toStdString();
  }
}

TEST(BoundedMemory, AShortReadsLongAnswerCountsAgainstTheBudget) {
  // getItens runs on its connection's loop; its answer, queued whole there, is counted.
  for (const qsizetype budget : {qsizetype(256 * 1024), qsizetype(64 * 1024 * 1024)}) {
    TestServer server(Storage::Sqlite,
                      [&](appserver::ServerOptions& o) { o.bodyBudgetBytes = budget; });
    server.addRequest("0001", "0000000009", "P", "ANA", "F0001");
    server.db().transaction();
    for (int line = 1; line <= 20000; ++line)
      server.addItem("0001", "0000000009", QStringLiteral("%1").arg(line, 10, 10, QLatin1Char('0')),
                     line, 1.5);
    server.db().commit();
    RawClient client(server.port());
    client.send(postRequest(
        server.port(),
        R"({"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000009"]})"));
    const QByteArray answer = client.readUntilClosed(1500);
    // Whole only when the budget holds it; otherwise broken off, never short.
    if (budget > 256 * 1024) {
      EXPECT_GT(answer.size(), 1024 * 1024);
    }
    EXPECT_EQ(answer.endsWith("\r\n0\r\n\r\n"), budget > 256 * 1024) << budget;
    EXPECT_EQ(heldOnceSettled(server), 0u);
  }
}

TEST(BoundedMemory, AFilterListIsCountedBeforeItsKeysAreMade) {
  TestServer server;
  const httplib::Headers ana = sessionHeaders(server.port(), "ANA", "ana-demo");
  const auto listOf = [&](int keys) {
    QStringList quoted;
    for (int i = 0; i < keys; ++i)
      quoted << QStringLiteral("'F%1'").arg(i);
    const QJsonObject call{{"jsonrpc", "2.0"},
                           {"id", 1},
                           {"method", "GetFiltroSoliSupri"},
                           {"params", QJsonArray{"", quoted.join(','), "", QJsonValue::Null,
                                                 QJsonValue::Null, "ANA"}}};
    return post(server.port(), QJsonDocument(call).toJson(QJsonDocument::Compact), ana)
        .body["result"]
        .toObject()["value"]
        .toObject();
  };
  EXPECT_TRUE(listOf(1000)["ok"].toBool());
  // A million keys would take hundreds of MiB as keys; refused from the text's commas.
  const QJsonObject tooMany = listOf(1000000);
  EXPECT_FALSE(tooMany["ok"].toBool());
  EXPECT_TRUE(tooMany["message"].toString().contains("no máximo 1000"))
      << tooMany["message"].toString().toStdString();
}

TEST(OneIdentity, SetPasswordRefusesWhatSignInWouldRefuse) {
  TestServer server;
  appserver::Sql sql(server.db(), server.dialect());
  const appserver::PasswordCost cheap{1, 64 * 1024};
  const QString longest(appserver::passwords::kMaximumLength, u'x');
  EXPECT_THROW(appserver::passwords::store(sql, "ANA", longest + "x", cheap, 0),
               appserver::Refusal);
  appserver::passwords::store(sql, "ANA", longest, cheap, 0);
  EXPECT_EQ(signInRaw(server.port(), "ANA", longest).status, 200);
}

}  // namespace
}  // namespace rqm::testing
