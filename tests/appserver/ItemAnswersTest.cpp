// Item answers kept by an instance: never served once the request or its lines changed, through
// whichever instance; product names at most the freshness bound late; the rights still checked.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <atomic>

#include "appserver/AppServer.h"
#include "support/ClientScreen.h"

namespace rqm::testing {
namespace {

// The servers' clock, moved by the tests: how old a kept answer is.
std::atomic<qint64> clockOffsetMs{0};

class ItemAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clockOffsetMs = 0;
    server.addRequest("0001", "0000000007", "P", "ANA", "F0003");
    server.addItem("0001", "0000000007", "0000000001", 1, 10);
    server.addItem("0001", "0000000007", "0000000002", 2, 10);
  }

  // The lines as "product x quantity", read through `screen`.
  static QStringList lines(ClientScreen& screen) {
    screen.loadItems("0001", "0000000007");
    QStringList read;
    for (screen.items.First(); !screen.items.Eof(); screen.items.Next())
      read.append(screen.items.FieldByName("CDPRODSOLISUP")->AsString() + " x " +
                  screen.items.FieldByName("QTPRODSOLISUP")->AsString() + " " +
                  screen.items.FieldByName("NMPRODUTO")->AsString());
    return read;
  }

  // A statement run behind every server's back: no stored version moves.
  void behindTheServers(const QString& statement) {
    QSqlQuery query(server.db());
    ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
  }

  TestServer server{Storage::FirebirdWhenConfigured, [](appserver::ServerOptions& options) {
                      options.clock = [] { return TestServer::clock().addMSecs(clockOffsetMs); };
                    }};
};

TEST_F(ItemAnswersTest, AKeptAnswerIsServedUntilTheRequestChangesAndProductNamesAtMostTheBound) {
  ClientScreen reader(server, "ANA");
  const QStringList first = lines(reader);
  ASSERT_EQ(first.size(), 2);
  // Changed behind the servers, a name is served as kept while the answer is fresh...
  behindTheServers("UPDATE PRODUTO SET NMPRODUTO = 'Renomeado' WHERE CDPRODUTO = '0000000001'");
  clockOffsetMs = server.options().itemAnswerMs - 1;
  EXPECT_EQ(lines(reader), first);
  // ...and read afresh once the answer is as old as the bound.
  clockOffsetMs = server.options().itemAnswerMs;
  EXPECT_TRUE(lines(reader).first().endsWith(" Renomeado")) << lines(reader).first().toStdString();
}

TEST_F(ItemAnswersTest, EveryChangeThroughAnotherInstanceIsSeenAtTheNextRead) {
  appserver::AppServer second(server.options());
  second.start();
  ClientScreen reader(server, "ANA");
  ClientScreen writer(server, "ANA", second.port());
  const auto keptThenRead = [&] {
    lines(reader);
    lines(reader);  // served from what the first read kept
  };
  keptThenRead();

  // A line's quantity changed.
  writer.loadItems("0001", "0000000007");
  writer.items.First();
  writer.items.Edit();
  writer.items.FieldByName("QTPRODSOLISUP")->SetAsFloat(5);
  writer.items.Post();
  ASSERT_TRUE(writer.confirm().ok);
  EXPECT_EQ(lines(reader).first().section(' ', 0, 2), "0000000001 x 5");

  // A line added.
  keptThenRead();
  writer.items.MergeChangeLog();
  writer.newLine("0001", "0000000007", "0000000003", 3, 1);
  ASSERT_TRUE(writer.confirm().ok);
  EXPECT_EQ(lines(reader).size(), 3);

  // A line deleted on its own.
  keptThenRead();
  writer.items.MergeChangeLog();
  writer.loadItems("0001", "0000000007");
  writer.items.Last();
  writer.items.Delete();
  ASSERT_TRUE(writer.sendItems().ok);
  EXPECT_EQ(lines(reader).size(), 2);

  // The request deleted: no lines.
  keptThenRead();
  writer.list();
  ASSERT_TRUE(writer.locate("0001", "0000000007"));
  writer.requests.Delete();
  ASSERT_TRUE(writer.sendRequests().ok);
  EXPECT_TRUE(lines(reader).isEmpty());
  EXPECT_EQ(server
                .scalar("SELECT COUNT(*) FROM VERSAOSOLI"
                        " WHERE CDFILISOLI = '0001' AND NRSOLISUPRI = '0000000007'")
                .toInt(),
            0);
}

TEST_F(ItemAnswersTest, ARefusedConfirmLeavesTheVersionAndAnOperatorWhoMayNotSeeIsRefused) {
  ClientScreen reader(server, "ANA");
  lines(reader);
  const QVariant before =
      server.scalar("SELECT NRVERSAO FROM VERSAOSOLI WHERE NRSOLISUPRI = '0000000007'");
  // A line of a product already on the request: refused, and nothing moves.
  reader.newLine("0001", "0000000007", "0000000001", 1, 1);
  EXPECT_FALSE(reader.confirm().ok);
  EXPECT_EQ(server.scalar("SELECT NRVERSAO FROM VERSAOSOLI WHERE NRSOLISUPRI = '0000000007'"),
            before);
  // Kept for ANA; JOAO neither raised it nor approves its supplier or handles its type.
  server.addRequest("0001", "0000000009", "P", "ANA", "F0003", "004");
  server.addItem("0001", "0000000009", "0000000001", 1, 10);
  reader.loadItems("0001", "0000000009");
  ClientScreen other(server, "JOAO");
  const Envelope refused = envelope(other.call("getItens", {"0001", "0000000009"}));
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.message.contains("não tem permissão")) << refused.message.toStdString();
}

TEST_F(ItemAnswersTest, ADatabaseMadeBeforeVersionsGetsThemAtStart) {
  behindTheServers("DROP TABLE VERSAOSOLI");
  appserver::AppServer upgraded(server.options());
  upgraded.start();
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM VERSAOSOLI").toInt(),
            server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt());
  ClientScreen reader(server, "ANA", upgraded.port());
  EXPECT_EQ(lines(reader).size(), 2);
  // A request stored by other means later has no version: read afresh every time.
  server.addRequest("0001", "0000000008", "P", "ANA", "F0003");
  behindTheServers("DELETE FROM VERSAOSOLI WHERE NRSOLISUPRI = '0000000008'");
  reader.loadItems("0001", "0000000008");
  EXPECT_EQ(reader.items.RecordCount(), 0);
  server.addItem("0001", "0000000008", "0000000001", 1, 10);
  behindTheServers("DELETE FROM VERSAOSOLI WHERE NRSOLISUPRI = '0000000008'");
  reader.loadItems("0001", "0000000008");
  EXPECT_EQ(reader.items.RecordCount(), 1);
}

}  // namespace
}  // namespace rqm::testing
