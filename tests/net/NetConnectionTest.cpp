/*
 * Drives the remote-call client against local fake servers and one real test server. Arguments go
 * out by position as JSON-RPC params, and the answer's "out" array comes back by position into the
 * by-reference arguments. Whatever stops a call from giving a result reaches the caller as
 * RemoteCallError. Tests that do not call Open() rely on AppServer() to open the connection on
 * first use. The last test reads the access token from environment variables, which it sets and
 * clears itself.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "host/net/NetSettings.h"
#include "host/net/TNetConnection.h"
#include "support/TestServer.h"
#include "tests/net/FakeRpcServer.h"

namespace rqm::testing {
namespace {

using net::RemoteCallError;

// Gives back a connection that is set up but not opened, so a test can still change its settings
// before the first call or Open() uses them.
std::unique_ptr<TNetConnection> connectionTo(int port) {
  auto connection = std::make_unique<TNetConnection>();
  connection->ServerName = "Rqm00500.rdmSoliSupri";
  connection->Port = port;
  connection->ConnectTimeout = 2000;
  connection->ReadTimeout = 2000;
  return connection;
}

// Values match the fields by position: "A1" goes to CODE and 2.5 to VALUE. The packet serves both
// as an argument and, turned into JSON, as an output of the fake server.
RecordPacket smallPacket() {
  RecordPacket packet;
  packet.fields = {{"CODE", TFieldType::ftString, 4}, {"VALUE", TFieldType::ftFloat, 0}};
  packet.rows.append(Row::fromValues(packet.fields, {"A1", 2.5}));
  return packet;
}

// The fake answers with a value and no "out" array, which is why the by-reference text must still
// hold "in" at the end.
TEST(NetConnection, SendsPositionalArgumentsWithOperatorAndToken) {
  FakeRpcServer fake([](const QJsonObject&) { return QJsonObject{{"value", "done"}}; });
  auto connection = connectionTo(fake.port());
  connection->Operator = "ANA";
  connection->Token = "abc";
  QString text = "in";
  // Place in this list is the index in params. A default QDateTime is invalid and travels as null,
  // just like the empty QVariant in the last place.
  const QVariant result = connection->AppServer().Call(
      "Method", {"plain", TRemoteArg::ByRef(text), QDateTime(QDate(2004, 3, 5), QTime(10, 0)),
                 QDateTime(), smallPacket(), QVariant()});
  EXPECT_EQ(result.toString(), "done");
  const FakeRpcServer::Seen seen = fake.last();
  EXPECT_EQ(seen.path, "/rpc/Rqm00500.rdmSoliSupri");
  EXPECT_EQ(seen.operatorHeader, "ANA");
  EXPECT_EQ(seen.authorization, "Bearer abc");
  EXPECT_EQ(seen.body["jsonrpc"].toString(), "2.0");
  EXPECT_EQ(seen.body["method"].toString(), "Method");
  const QJsonArray params = seen.body["params"].toArray();
  ASSERT_EQ(params.size(), 6);
  EXPECT_EQ(params[0].toString(), "plain");
  EXPECT_EQ(params[1].toString(), "in");
  // The time goes out with its milliseconds even when they are zero, and without a zone suffix.
  EXPECT_EQ(params[2].toString(), "2004-03-05T10:00:00.000");
  EXPECT_TRUE(params[3].isNull());  // the 0 date
  EXPECT_EQ(params[4].toObject()["format"].toString(), "rqm-packet/1");
  EXPECT_TRUE(params[5].isNull());
  // No server output for a by-reference argument leaves it as it was.
  EXPECT_EQ(text, "in");
}

// The "out" array has one place for each argument, by-value ones included. Index 2 belongs to
// byValue, so "ignored" is dropped and the packet at index 3 still finds its own variable.
TEST(NetConnection, ByReferenceArgumentsTakeWhatTheServerLeft) {
  FakeRpcServer fake([](const QJsonObject&) {
    return QJsonObject{
        {"value", QJsonObject{{"ok", true}}},
        {"out", QJsonArray{"changed", QJsonValue::Null, "ignored", smallPacket().toJsonObject()}}};
  });
  auto connection = connectionTo(fake.port());
  QString first = "a", second = "b", byValue = "c";
  // It starts without a type. The answer decides it: a JSON object in the packet format arrives as
  // a RecordPacket, not as a plain map.
  QVariant packet;
  const QVariant result = connection->AppServer().Call(
      "M",
      {TRemoteArg::ByRef(first), TRemoteArg::ByRef(second), byValue, TRemoteArg::ByRef(packet)});
  EXPECT_TRUE(result.toMap()["ok"].toBool());
  EXPECT_EQ(first, "changed");
  EXPECT_EQ(second, "");  // null comes back as the empty text
  EXPECT_EQ(byValue, "c");
  // Checked first because value<RecordPacket>() on another type would quietly give a default
  // packet.
  ASSERT_EQ(packet.metaType(), QMetaType::fromType<RecordPacket>());
  EXPECT_EQ(packet.value<RecordPacket>().rows.size(), 1);
}

TEST(NetConnection, AnswersThatAreNoCallResultFailTheCall) {
  FakeRpcServer fake([](const QJsonObject&) { return QJsonObject{}; });
  auto connection = connectionTo(fake.port());
  QString text = "kept";
  const struct {
    const char* what;
    std::string body;
    const char* message;
  } cases[] = {
      {"not JSON", "<html>", "inválida"},
      {"error",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32601,"message":"method not found: X"}})",
       "method not found: X"},
      {"no result", R"({"jsonrpc":"2.0","id":1})", "inválida"},
      {"bad packet",
       R"({"jsonrpc":"2.0","id":null,"result":{"value":null,"out":[{"format":"rqm-packet/1"}]}})",
       "inválida"},
  };
  // All cases share one connection and one text variable, so a failed call must leave the
  // connection usable for the next. The bad packet names the format but lacks the rest; it has to
  // fail before anything is assigned to text.
  for (const auto& c : cases) {
    fake.answerRaw(c.body);
    try {
      connection->AppServer().Call("X", {TRemoteArg::ByRef(text)});
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const RemoteCallError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message)))
          << c.what << ": " << e.Message().toStdString();
    }
    EXPECT_EQ(text, "kept") << c.what;
  }
}

TEST(NetConnection, ReadTimeoutFailsTheCall) {
  FakeRpcServer slow([](const QJsonObject&) { return QJsonObject{{"value", "late"}}; }, 1000);
  auto connection = connectionTo(slow.port());
  // Set before Open(), as settings count from the next opening. The fake waits 1000 before it
  // answers, so the limit of 150 runs out first.
  connection->ReadTimeout = 150;
  connection->Open();
  EXPECT_THROW(connection->AppServer().Call("M", {}), RemoteCallError);
}

TEST(NetConnection, ServerGoneFailsTheCallAndTheNextCallConnectsAgain) {
  int port = 0;
  auto server = std::make_unique<TestServer>();
  port = server->port();
  auto connection = server->connect("ANA");
  int openings = 0;
  // The hook holds port by reference. Assigning a new value to port later is enough to send the
  // next opening elsewhere, without touching the hook.
  connection->BeforeConnect = [&](TNetConnection& c) {
    ++openings;
    c.Host = "127.0.0.1";
    c.Port = port;
  };
  connection->Open();
  EXPECT_TRUE(connection->Connected());
  EXPECT_TRUE(connection->AppServer().Call("getProposta", {""}).toMap()["ok"].toBool());
  server.reset();
  EXPECT_THROW(connection->AppServer().Call("getProposta", {""}), RemoteCallError);
  // The failed call also leaves the connection closed, and that is what makes the next AppServer()
  // open it again.
  EXPECT_FALSE(connection->Connected());

  // A new server elsewhere: BeforeConnect points the next opening at it.
  TestServer again;
  port = again.port();
  EXPECT_TRUE(connection->AppServer().Call("getProposta", {""}).toMap()["ok"].toBool());
  // One opening by Open() and one by the call after the loss; the call that failed did not try to
  // reopen.
  EXPECT_EQ(openings, 2);
}

TEST(NetConnection, OpeningAnUnreachableServerRaisesOnlyWhenAsked) {
  int freePort = 0;
  {
    // The fake is there to obtain a port number. It is destroyed at the end of the block, so
    // nothing listens on that port when the two connections try it.
    FakeRpcServer probe([](const QJsonObject&) { return QJsonObject{}; });
    freePort = probe.port();
  }
  auto quiet = connectionTo(freePort);
  // Without the exception, the failure has to be read from Connected() and LastError().
  // AppServer() still throws, as it has no open connection to work with.
  quiet->ThrowException = false;
  EXPECT_NO_THROW(quiet->Open());
  EXPECT_FALSE(quiet->Connected());
  EXPECT_FALSE(quiet->LastError().isEmpty());
  EXPECT_THROW(quiet->AppServer(), RemoteCallError);

  auto loud = connectionTo(freePort);
  EXPECT_THROW(loud->Open(), RemoteCallError);
}

TEST(NetConnection, TransportSeamInjectsAFailureOfTheNthCall) {
  FakeRpcServer fake([](const QJsonObject&) { return QJsonObject{{"value", "ok"}}; });
  auto connection = connectionTo(fake.port());
  int n = 0;
  // The hook runs before the request is sent. With n at 1 the call passes, at 2 it throws, at 3 it
  // passes again, so the fake counts two calls out of three.
  connection->OnCall = [&](const QString&) {
    if (++n == 2) throw RemoteCallError("injected");
  };
  EXPECT_EQ(connection->AppServer().Call("M", {}).toString(), "ok");
  EXPECT_THROW(connection->AppServer().Call("M", {}), RemoteCallError);
  EXPECT_EQ(connection->AppServer().Call("M", {}).toString(), "ok");
  EXPECT_EQ(fake.calls(), 2);
}

TEST(NetSettings, TokenFileMustBeTheOwnersAlone) {
  QTemporaryDir dir;
  const QString path = dir.filePath("token");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("t0ken\n");
  file.close();
  // Cleared first so that a value inherited from the surrounding shell cannot supply the token in
  // place of the file.
  qunsetenv("RQM_APPSERVER_TOKEN");
  qputenv("RQM_APPSERVER_TOKEN_FILE", path.toUtf8());
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // The line end written to the file is not part of the token.
  EXPECT_EQ(net::tokenFromEnvironment(), "t0ken");
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadOther);
  // Read permission for others is enough for a refusal, and the refusal is an exception, not an
  // empty token.
  EXPECT_THROW(net::tokenFromEnvironment(), Exception);
  qunsetenv("RQM_APPSERVER_TOKEN_FILE");
  EXPECT_EQ(net::tokenFromEnvironment(), "");
}

}  // namespace
}  // namespace rqm::testing
