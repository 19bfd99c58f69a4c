// The server's HTTP side under clients that are slow, idle, too many, too large or unusual.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <future>
#include <thread>

#include "support/RawClient.h"
#include "support/RawHttp.h"
#include "support/ServerProcess.h"
#include "support/TestServer.h"

namespace rqm::testing {
namespace {

// The tests that need only a plain successful call share this text. It is 61 bytes long, but the
// requests built by hand take their length from size(), so it can change freely.
const QByteArray kCall = R"({"jsonrpc":"2.0","id":1,"method":"getProposta","params":[""]})";

// A call of the screen's own client, which gives up after a few seconds.
bool normalCallAnswered(const TestServer& server) {
  // The connection is opened outside the try, so an exception from connecting leaves the function;
  // only one from the call itself becomes a recorded failure and false.
  auto connection = server.connect("ANA");
  connection->ReadTimeout = 3000;
  try {
    return envelope(connection->AppServer().Call("getProposta", {QString()})).ok;
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message().toStdString();
    return false;
  }
}

// The connections stay open as long as their elements live, so a caller closes some by shrinking
// the vector. The check is an EXPECT because an ASSERT needs a function that returns void.
std::vector<std::unique_ptr<RawClient>> openClients(int port, int count) {
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < count; ++i) {
    clients.push_back(std::make_unique<RawClient>(port));
    EXPECT_TRUE(clients.back()->connected());
  }
  return clients;
}

// Holds 280 connections in three states (silent, inside the head, inside the body) and expects a
// normal call to be answered beside them.
TEST(Transport, SlowAndIdleConnectionsLeaveANormalClientServed) {
  // Two workers only: a server that gave each connection a worker would serve nobody here.
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) {
    o.workerThreads = 2;
    o.headSeconds = 1;
    o.readTimeoutSeconds = 1;
    o.maxConnectionsPerAddress = 0;  // all of them come from one address here
  });
  auto idle = openClients(server.port(), 200);
  auto slowHeads = openClients(server.port(), 40);
  auto slowBodies = openClients(server.port(), 40);
  // Without the blank line the head never ends, while the bodies further down have a complete head
  // that promises 1000 bytes and brings one.
  for (auto& c : slowHeads)
    c->send("POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nX-Slow: ");
  for (auto& c : slowBodies)
    c->send("POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nContent-Length: 1000\r\n\r\n{");
  // Each round adds one byte per slow connection, far from completing any request. The results of
  // send are ignored because a deadline may already have closed some of them.
  for (int round = 0; round < 3; ++round) {
    for (auto& c : slowHeads)
      c->send("a");
    for (auto& c : slowBodies)
      c->send(" ");
    EXPECT_TRUE(normalCallAnswered(server)) << "round " << round;
  }
  // A head or a body that takes longer than its deadline loses its connection, however it
  // trickles in; so does a connection that never sends anything.
  EXPECT_TRUE(slowHeads.front()->closedByServer(5000));
  EXPECT_TRUE(slowBodies.front()->closedByServer(5000));
  EXPECT_TRUE(idle.front()->closedByServer(5000));
  EXPECT_TRUE(normalCallAnswered(server));
}

// The request is prepared first, as building it needs a connection of its own and none is left
// once the sixteen are held.
TEST(Transport, ConnectionsOverTheCapAreAnsweredBusyAndClosed) {
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) { o.maxConnections = 16; });
  const QByteArray call = postRequest(server.port(), kCall);    // signs in while there is room
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the sign-in's connection ends
  auto held = openClients(server.port(), 16);
  RawClient extra(server.port());
  ASSERT_TRUE(extra.connected());  // the kernel accepts it; the server answers and closes it
  // The seventeenth client sends nothing, so the 503 can only be an answer to the connection
  // itself.
  const QByteArray busy = extra.readUntilClosed(3000);
  EXPECT_TRUE(busy.startsWith("HTTP/1.1 503")) << busy.toStdString();
  EXPECT_TRUE(busy.toLower().contains("retry-after: 1"));
  // Dropping eight clients closes their connections, but the server notices that in its own time.
  // Hence the retries below: up to 50 attempts, 20 ms apart, end at the first 200.
  held.resize(8);
  bool answered = false;
  for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
    RawClient client(server.port());
    client.send(call);
    answered = client.readAnswer(2000).startsWith("HTTP/1.1 200");
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(answered);
}

// One session serves the blocks that make calls. Each block opens its own connection, so a refusal
// in one cannot disturb the next.
TEST(Transport, NoBodyOverTheLimitIsTakenWhateverItsEncoding) {
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) { o.maxBodyBytes = 4096; });
  const httplib::Headers ana = sessionHeaders(server.port(), "ANA", "ana-demo");
  // The line carries its own line break, so one more after it ends the head.
  const QByteArray session =
      "X-Rqm-Session: " + QByteArray::fromStdString(ana.find("X-Rqm-Session")->second) + "\r\n";
  {
    // Chunked: refused once the chunks pass the limit, the rest is never read into a call.
    RawClient client(server.port());
    client.send(
        "POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
        "chunked\r\n" +
        session + "\r\n");
    // Chunk sizes are hexadecimal: 400 is 1024 bytes. Four chunks reach the limit of 4096 exactly
    // and the fifth passes it.
    const QByteArray chunk = "400\r\n" + QByteArray(1024, ' ') + "\r\n";
    // The loop ends early when send fails, which happens once the server has closed. The closing
    // zero chunk is never sent, so the refusal cannot come from having seen the whole body.
    for (int i = 0; i < 64 && client.send(chunk); ++i) {
    }
    const QByteArray answer = client.readUntilClosed(3000);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(200).toStdString();
    EXPECT_TRUE(answer.contains("-32002"));
  }
  {
    // A declared length over the limit is refused before any of the body is sent.
    RawClient client(server.port());
    client.send(
        "POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: x\r\nContent-Length: "
        "100000000\r\n" +
        session + "\r\n");
    EXPECT_TRUE(client.readAnswer(3000).startsWith("HTTP/1.1 413"));
  }
  {
    // Chunked within the limit is a call like any other.
    RawClient client(server.port());
    // The 61 bytes go out as one chunk headed 3d, then the zero chunk that ends the body.
    const QByteArray body = kCall;
    client.send(
        "POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
        "chunked\r\nX-Rqm-Session: " +
        QByteArray::fromStdString(ana.find("X-Rqm-Session")->second) + "\r\n\r\n" +
        QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n");
    EXPECT_TRUE(client.readAnswer(3000).startsWith("HTTP/1.1 200"));
  }
  {
    RawClient client(server.port());
    // A GET without a body, so only the size of the head can cause the refusal: 431 here, not the
    // 413 of the bodies above.
    client.send("GET /health HTTP/1.1\r\nHost: x\r\nX-Long: " + QByteArray(20000, 'a') +
                "\r\n\r\n");
    EXPECT_TRUE(client.readAnswer(3000).startsWith("HTTP/1.1 431"));
  }
}

TEST(Transport, AClientLeavingDuringALongAnswerLeavesTheServerServing) {
  TestServer server;
  constexpr int kRequests = 3000;  // an answer of many chunks
  // One transaction around the inserts spares a commit for each of the 3000 rows.
  server.db().transaction();
  for (int n = 1; n <= kRequests; ++n)
    server.addRequest("0001", QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')), "P", "ANA",
                      "F0001", "004");
  server.db().commit();
  const QByteArray list =
      R"({"jsonrpc":"2.0","id":1,"method":"GetFiltroSoliSupri","params":["","","",null,null,"ANA"]})";
  const httplib::Headers ana = sessionHeaders(server.port(), "ANA", "ana-demo");
  // Each round's client is destroyed at the closing brace, which closes its connection right after
  // the request went out.
  for (int i = 0; i < 4; ++i) {  // more than once on the same threads
    RawClient client(server.port());
    client.send(
        "POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nHost: x\r\nX-Rqm-Operator: "
        "ANA\r\nX-Rqm-Session: " +
        QByteArray::fromStdString(ana.find("X-Rqm-Session")->second) +
        "\r\nContent-Length: " + QByteArray::number(list.size()) + "\r\n\r\n" + list);
  }  // each leaves without reading a byte of the answer
  // The same list, now read to its end on a new connection, shows that the abandoned answers cost
  // the server nothing it needs.
  const RawAnswer answer = post(server.port(), list, ana);
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body["result"].toObject()["value"].toObject()["ok"].toBool(), true);
}

// All three requests use one connection, so each answer must also leave it usable for the next.
TEST(Transport, AnyContentTypeAndExpectContinueAreServed) {
  TestServer server;
  // curl's default type for -d, with a body larger than a form would be allowed.
  const QByteArray padded = R"({"jsonrpc":"2.0","id":1,"method":"getProposta","params":[""])" +
                            QByteArray(20000, ' ') + "}";
  RawClient client(server.port());
  client.send(postRequest(server.port(), padded, {}, "application/x-www-form-urlencoded"));
  const QByteArray answer = client.readAnswer(3000);
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(300).toStdString();
  // A JSON-RPC error could arrive with status 200 too, so the status alone would not prove that
  // the call ran.
  EXPECT_TRUE(answer.contains("\"result\""));

  const QByteArray request = postRequest(server.port(), kCall, "Expect: 100-continue\r\n");
  // The 4 takes in the blank line: the first send is the complete head, and the body waits until
  // the 100 has been read.
  const qsizetype headEnd = request.indexOf("\r\n\r\n") + 4;
  client.send(request.left(headEnd));
  EXPECT_TRUE(client.readAnswer(3000).startsWith("HTTP/1.1 100"));
  client.send(request.mid(headEnd));
  EXPECT_TRUE(client.readAnswer(3000).startsWith("HTTP/1.1 200"));
}

// With deadlines of 60 seconds, none can expire within the 5 seconds allowed below, so only the
// stop itself can close these connections.
TEST(Transport, StopDoesNotWaitForSlowOrIdleClients) {
  TestServer server(Storage::Sqlite, [](appserver::ServerOptions& o) {
    o.keepAliveSeconds = 60;
    o.headSeconds = 60;
    o.readTimeoutSeconds = 60;
  });
  // Four states are covered: between two requests, inside a head, inside a body, and nothing sent
  // at all.
  RawClient idleAfterACall(server.port());
  idleAfterACall.send(postRequest(server.port(), kCall));
  ASSERT_TRUE(idleAfterACall.readAnswer(3000).startsWith("HTTP/1.1 200"));
  RawClient slowHead(server.port());
  slowHead.send("POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nX-Slow: a");
  RawClient slowBody(server.port());
  slowBody.send("POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nContent-Length: 1000\r\n\r\n{");
  RawClient silent(server.port());
  // Gives the server time to accept the connections and read what was sent before the stop begins.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  // The stop runs on another thread so that the test can put a limit on the wait.
  auto stopped = std::async(std::launch::async, [&] { server.server().stop(); });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  for (RawClient* c : {&idleAfterACall, &slowHead, &slowBody, &silent})
    EXPECT_TRUE(c->closedByServer(1000));
}

TEST(Transport, StopLetsACallInFlightFinishAndAnswer) {
  TestServer server;
  server.addRequest("0001", "0000000007", "P", "ANA", "F0001");
  RawClient caller(server.port());
  // The row's original values match the request added above, so the deletion finds its row.
  const QByteArray deletion =
      R"({"jsonrpc":"2.0","id":5,"method":"SetSoliSupri","params":[{"format":"rqm-packet/1","delta":true,"fields":[{"name":"CDFILISOLI","type":"string","size":4},{"name":"NRSOLISUPRI","type":"string","size":10},{"name":"IDSITUSOLISUP","type":"string","size":1}],"rows":[{"state":"deleted","original":["0001","0000000007","P"]}]}]})";
  const QByteArray request = postRequest(server.port(), deletion);  // signs in first
  // The test's own connection holds the database's write lock: the call below waits for it.
  server.exec("BEGIN IMMEDIATE");
  caller.send(request);
  // Lets the call reach the lock, so that the stop finds it already in flight.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto stopped = std::async(std::launch::async, [&] { server.server().stop(); });
  // Here the timeout is the wanted result: while the lock is held, the stop must still be waiting.
  EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "the stop did not wait for the call in flight";
  // Releases the lock: the deletion goes on, its answer is sent, and then the stop can return.
  server.exec("COMMIT");
  const QByteArray answer = caller.readAnswer(5000);
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(200).toStdString();
  EXPECT_TRUE(answer.contains("\"ok\":true")) << answer.toStdString();
  EXPECT_TRUE(answer.toLower().contains("connection: close"));
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // Looks in the table itself, since an ok answer alone would not show that the deletion was
  // committed.
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt(), 0);
}

TEST(Transport, SigtermEndsTheServerWithASlowClientConnected) {
  QTemporaryDir dir;
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Whatever the server keeps in the user's data directory lands in the temporary one and goes
  // away with it.
  environment.insert("XDG_DATA_HOME", dir.path());
  process.setProcessEnvironment(environment);
  // Both output streams are read as one, so the port is found, and a failure explained, whichever
  // stream was used.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral(RQM_APPSERVER_BIN),
                {"--database", "sqlite:" + dir.filePath("rqm.db"), "--demo", "--port", "0",
                 "--mail-spool", dir.filePath("spool"), "--log-level", "warning"});
  ASSERT_TRUE(process.waitForStarted(5000));
  QByteArray said;
  // Port 0 lets the system choose a free port, so the real one has to be learnt from the server's
  // output.
  const int port = listeningPort(process, 10000, &said);
  ASSERT_GT(port, 0) << said.toStdString();

  RawClient slow(port);
  slow.send("POST /rpc/Rqm00500.rdmSoliSupri HTTP/1.1\r\nContent-Length: 1000\r\n\r\n{");
  // A served call proves that the server is fully up before the signal is sent.
  RawClient served(port);
  served.send(postRequest(port, kCall));
  ASSERT_TRUE(served.readAnswer(3000).startsWith("HTTP/1.1 200"));

  process.terminate();  // SIGTERM
  EXPECT_TRUE(process.waitForFinished(5000));
  // A process killed by the signal's default action would report CrashExit, so a normal exit with
  // code 0 means that the server handled SIGTERM and ended itself.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  if (process.state() != QProcess::NotRunning) process.kill();
}

}  // namespace
}  // namespace rqm::testing
