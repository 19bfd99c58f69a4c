// The harness's own faults do what screen tests rely on: the proxy records and refuses calls,
// a stopped server is unreachable until it is back, the database refuses writes.
#include <QSqlError>
#include <QSqlQuery>

#include "host/net/RpcTransport.h"
#include "screen/SoliSupriServer.h"
#include "tests/harness/ScreenTest.h"

namespace rqm::harness {
namespace {

class HarnessTest : public ScreenTest {
 protected:
  // The screen's own way to the server, on the environment the harness set.
  int itemsOf(const QString& branch, const QString& number) {
    TSoliSupriServer remote;
    remote.Conecta();
    TClientDataSet items;
    remote.getItens(branch, number, items);
    return items.RecordCount();
  }
};

TEST_F(HarnessTest, TheScreensCallsPassTheProxyToTheDemoDatabase) {
  EXPECT_GT(itemsOf("0001", "0000000001"), 0);
  EXPECT_EQ(network().calls(), QStringList{QStringLiteral("getItens")});
}

TEST_F(HarnessTest, RequestsStoredBehindTheScreenAreServed) {
  database().addRequest("0001", "0000000009", "P", "ANA", "F0003");
  database().addItem("0001", "0000000009", "0000000001", 2, 10);
  EXPECT_EQ(itemsOf("0001", "0000000009"), 1);
}

TEST_F(HarnessTest, RefusedCallsFailAsABrokenConnectionAndTheNextOnePasses) {
  network().refuse(QStringLiteral("getItens"));
  EXPECT_THROW(itemsOf("0001", "0000000001"), net::RemoteCallError);
  EXPECT_GT(itemsOf("0001", "0000000001"), 0);
  EXPECT_EQ(network().callCount(QStringLiteral("getItens")), 2);
}

TEST_F(HarnessTest, AStoppedServerIsUnreachableUntilItIsBack) {
  stopServer();
  EXPECT_THROW(itemsOf("0001", "0000000001"), net::RemoteCallError);
  restartServer();
  EXPECT_GT(itemsOf("0001", "0000000001"), 0);
}

TEST_F(HarnessTest, TheDatabaseRefusesWritesToAFailingTable) {
  database().failWritesTo(QStringLiteral("SOLISUPRI"), QStringLiteral("gravação recusada"));
  QSqlQuery query(database().connection());
  EXPECT_FALSE(query.exec(QStringLiteral("DELETE FROM SOLISUPRI")));
  EXPECT_TRUE(query.lastError().text().contains(QStringLiteral("gravação recusada")))
      << query.lastError().text().toStdString();
  EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM SOLISUPRI")).toInt(), 6);
}

TEST_F(HarnessTest, EachTestStartsFromTheDemoData) {
  // Whatever an earlier test changed (on Firebird the database is shared) is gone.
  database().exec(QStringLiteral("DELETE FROM ITEMSOLISUPRI"));
  EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMSOLISUPRI")).toInt(), 0);
  EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM SOLISUPRI")).toInt(), 6);
}

}  // namespace
}  // namespace rqm::harness
