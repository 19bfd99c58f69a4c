// A confirm that comes again with its key stores nothing and gets the first answer: on the same
// instance, after a restart, on another instance, and when both arrive at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/ClientScreen.h"

namespace rqm::testing {
namespace {

std::atomic<qint64> daysLater{0};

class ConfirmKeyTest : public ::testing::Test {
 protected:
  TestServer server{Storage::FirebirdWhenConfigured, [](appserver::ServerOptions& o) {
                      o.clock = [] { return TestServer::clock().addDays(daysLater); };
                      // Numbers one at a time: those of several instances follow one another.
                      o.numberBlock = 1;
                    }};
  void SetUp() override { daysLater = 0; }
  int stored() { return server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt(); }

  // A new request with one line, confirmed with `key` through the server at `port`.
  static Envelope confirm(ClientScreen& screen, const QString& key) {
    screen.requests.EmptyDataSet();
    screen.items.EmptyDataSet();
    screen.requests.MergeChangeLog();
    screen.items.MergeChangeLog();
    screen.newRequest();
    screen.newLine("0001", "", "0000000001", 1, 1);
    QVariant requests = QVariant::fromValue(screen.requests.Delta());
    QVariant items = QVariant::fromValue(screen.items.Delta());
    return envelope(
        screen.call("ConfirmaSoli", {TRemoteArg::ByRef(requests), TRemoteArg::ByRef(items), key}));
  }
};

TEST_F(ConfirmKeyTest, RepeatedKeyIsStoredOnceAcrossRestartsAndInstances) {
  const QString key = "7a0c1f52-0b6e-4c59-9d0e-2f1e4a3b5c6d";
  ClientScreen screen(server, "ANA");
  const Envelope first = confirm(screen, key);
  ASSERT_TRUE(first.ok) << first.message.toStdString();
  EXPECT_EQ(first.payload.toString(), "00010000000001");
  EXPECT_EQ(confirm(screen, key).payload.toString(), "00010000000001");

  // The server stops and starts afresh (nothing kept in memory); the client reconnects.
  server.server().stop();
  appserver::AppServer restarted(server.options());
  restarted.start();
  screen.connection->Port = restarted.port();
  screen.connection->Close();
  EXPECT_EQ(confirm(screen, key).payload.toString(), "00010000000001");
  // Another instance over the same database.
  appserver::AppServer second(server.options());
  second.start();
  ClientScreen other(server, "ANA", second.port());
  EXPECT_EQ(confirm(other, key).payload.toString(), "00010000000001");
  EXPECT_EQ(stored(), 1);
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI").toInt(), 1);

  // Another key is another confirm; no key at all is as before.
  EXPECT_EQ(confirm(other, "another-key-0001").payload.toString(), "00010000000002");
  EXPECT_EQ(confirm(other, {}).payload.toString(), "00010000000003");
  EXPECT_EQ(stored(), 3);
}

TEST_F(ConfirmKeyTest, ARefusalIsTheFirstAnswerTooAndKeysAreTheirOperators) {
  ClientScreen ana(server, "ANA");
  ana.newRequest();
  ana.requests.Edit();
  ana.requests.FieldByName("CDOPERSOLI")->SetAsString("JOAO");  // in another's name: refused
  ana.requests.Post();
  QVariant requests = QVariant::fromValue(ana.requests.Delta()), items;
  const QString key = "refused-key-000001";
  const Envelope refused = envelope(
      ana.call("ConfirmaSoli", {TRemoteArg::ByRef(requests), TRemoteArg::ByRef(items), key}));
  EXPECT_FALSE(refused.ok);
  const Envelope again = envelope(
      ana.call("ConfirmaSoli", {TRemoteArg::ByRef(requests), TRemoteArg::ByRef(items), key}));
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, refused.message);

  // A key stored for ANA cannot fetch or replace anything for CARLOS.
  ClientScreen carlos(server, "CARLOS");
  const Envelope foreign = confirm(carlos, key);
  EXPECT_FALSE(foreign.ok);
  EXPECT_TRUE(foreign.message.contains("outro operador")) << foreign.message.toStdString();
  const Envelope malformed = confirm(carlos, "short");
  EXPECT_FALSE(malformed.ok);
  EXPECT_EQ(stored(), 0);
}

TEST_F(ConfirmKeyTest, TheSameKeyAtOnceOnTwoInstancesIsStoredOnce) {
  appserver::AppServer second(server.options());
  second.start();
  constexpr int kRounds = 6;
  for (int round = 0; round < kRounds; ++round) {
    const QString key = QStringLiteral("concurrent-key-%1").arg(round);
    QString answers[2];
    std::thread clients[2];
    for (int c = 0; c < 2; ++c)
      clients[c] = std::thread([&, c] {
        ClientScreen screen(server, "ANA", c ? second.port() : 0);
        const Envelope e = confirm(screen, key);
        answers[c] = e.ok ? e.payload.toString() : e.message;
      });
    for (auto& t : clients)
      t.join();
    EXPECT_EQ(answers[0], answers[1]) << round;
    EXPECT_EQ(answers[0].size(), 14) << answers[0].toStdString();
  }
  EXPECT_EQ(stored(), kRounds);
}

TEST_F(ConfirmKeyTest, KeysArePrunedAfterTheirDays) {
  ClientScreen screen(server, "ANA");
  ASSERT_TRUE(confirm(screen, "old-key-00000001").ok);
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM CHAVECONFIRMA").toInt(), 1);
  daysLater = server.options().access.confirmKeyDays + 1;
  // Any call after the keeping time prunes (the session too has ended: the client signs in).
  EXPECT_TRUE(confirm(screen, "new-key-00000001").ok);
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM CHAVECONFIRMA WHERE DSCHAVE = 'old-key-00000001'")
                .toInt(),
            0);
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM CHAVECONFIRMA").toInt(), 1);
}

}  // namespace
}  // namespace rqm::testing
