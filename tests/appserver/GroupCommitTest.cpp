// Confirms that queue for SQLite's writer lock are committed together by one of them, each in a
// savepoint of its own: a refused or failing one stores nothing and takes nothing from the others.
#include <gtest/gtest.h>

#include <QThread>
#include <thread>

#include "appserver/module/StoredTables.h"
#include "appserver/rpc/Refusal.h"
#include "appserver/sql/DatabaseFailure.h"
#include "appserver/sql/ThreadDatabase.h"
#include "support/TestServer.h"

namespace rqm::testing {
namespace {

using appserver::Sql;

void insertRequest(Sql& sql, const QString& number) {
  static const QString statement =
      appserver::requestStatements().insert({"CDFILISOLI", "NRSOLISUPRI", "IDSITUSOLISUP"});
  sql.run(statement, {QStringLiteral("0001"), number, QStringLiteral("P")});
}

struct Caller {
  explicit Caller(QString number, bool refuses = false)
      : number(std::move(number)), refuses(refuses) {}
  QString number;
  bool refuses = false;
  std::string outcome;
  std::thread::id ranOn;
  const Sql* ranWith = nullptr;
  const Sql* own = nullptr;
};

class GroupCommitTest : public ::testing::Test {
 protected:
  // Each caller on a thread of its own, queued in order while the writer lock is held
  // elsewhere, so that all of them wait for one group.
  void runQueued(std::vector<Caller>& callers) {
    database.writer().lock();
    std::vector<std::thread> threads;
    for (size_t i = 0; i < callers.size(); ++i) {
      threads.emplace_back([this, &caller = callers[i]] { run(caller); });
      while (database.writeGroup().waiting() < i + 1)
        QThread::msleep(1);
    }
    database.writer().unlock();
    for (std::thread& thread : threads)
      thread.join();
  }

  void run(Caller& caller) {
    Sql sql(database.connection(), database.dialect(), &database.statements(), &database.writer());
    caller.own = &sql;
    try {
      database.writeGroup().run(sql, [&](Sql& groupSql) {
        caller.ranOn = std::this_thread::get_id();
        caller.ranWith = &groupSql;
        insertRequest(groupSql, caller.number);
        if (caller.refuses) throw appserver::Refusal(QStringLiteral("recusada"));
      });
      caller.outcome = "ok";
    } catch (const appserver::Refusal&) {
      caller.outcome = "refused";
    } catch (const appserver::DatabaseFailure&) {
      caller.outcome = "failed";
    }
  }

  bool stored(const QString& number) {
    return server.scalar("SELECT COUNT(*) FROM SOLISUPRI WHERE NRSOLISUPRI = ?", {number})
               .toInt() == 1;
  }

  TestServer server{Storage::Sqlite};
  appserver::ThreadDatabase database{db::DatabaseUrl::parse(server.options().databaseUrl)};
};

TEST_F(GroupCommitTest, ARefusedOrFailingCallerOfAGroupLeavesTheOthersStored) {
  std::vector<Caller> callers{Caller("0000000901"), Caller("0000000902", true),
                              // the first's key again: the database refuses it
                              Caller("0000000901"), Caller("0000000903")};
  runQueued(callers);

  EXPECT_EQ(callers[0].outcome, "ok");
  EXPECT_EQ(callers[1].outcome, "refused");
  EXPECT_EQ(callers[2].outcome, "failed");
  EXPECT_EQ(callers[3].outcome, "ok");
  EXPECT_TRUE(stored("0000000901"));
  EXPECT_FALSE(stored("0000000902"));
  EXPECT_TRUE(stored("0000000903"));
  EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM SOLISUPRI").toInt(), 2);
  // All of them in the first caller's one transaction.
  for (const Caller& caller : callers)
    EXPECT_EQ(caller.ranOn, callers[0].ranOn);
}

TEST_F(GroupCommitTest, CallersThatComeOneAfterAnotherEachCommitTheirOwn) {
  std::vector<const Sql*> connections;
  for (const QString& number : {QStringLiteral("0000000911"), QStringLiteral("0000000912")}) {
    Caller caller{number};
    std::thread([&] { run(caller); }).join();
    EXPECT_EQ(caller.outcome, "ok");
    EXPECT_TRUE(stored(number));
    connections.push_back(caller.ranWith);
    EXPECT_NE(caller.ranWith, caller.own);
  }
  EXPECT_EQ(database.writeGroup().waiting(), 0u);
  // Led from two threads, both written on the groups' one connection, which keeps its pages.
  EXPECT_EQ(connections[0], connections[1]);
}

}  // namespace
}  // namespace rqm::testing
