// Each backend behind Sql (SQLite with and without kept statements; Firebird through its client
// interface and through the Qt driver, when the tests' Firebird server is configured): values go
// in and come back alike, a transaction that fails leaves nothing, a statement may run again
// while its first rows are still read.
#include <gtest/gtest.h>

#include "appserver/module/StoredTables.h"
#include "appserver/rpc/Refusal.h"
#include "appserver/sql/Sql.h"
#include "host/db/SqlConnection.h"
#include "support/TestServer.h"

namespace rqm::testing {
namespace {

using appserver::Sql;

// Key number shared by all tests here, always with branch "0001"; stored() counts by this number
// alone.
const QString kNumber = QStringLiteral("0000000901");

// The bool parameter picks how Sql is built: true hands it the statement cache and the writer
// queue, false hands it neither. Each test body runs once for each value, so expectations must
// hold both ways.
class SqlBackendTest : public ::testing::TestWithParam<bool> {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on an open
  // connection. TearDown runs even then.
  void SetUp() override {
    db = db::openConnection(db::DatabaseUrl::parse(server.options().databaseUrl), kName);
    ASSERT_TRUE(db.isOpen());
  }
  void TearDown() override {
    // Order matters: the kept statements go first, then the handle, and the named connection last,
    // because Qt wants no query or handle left on a connection that is being removed.
    cache.reset();
    db = {};
    db::closeConnection(kName);
  }
  // With kept statements (the server's way) or without (the tools' way).
  Sql sql() {
    return Sql(db, server.dialect(), GetParam() ? &cache : nullptr, GetParam() ? &writer : nullptr);
  }
  void insert(Sql& sql, const QString& number) {
    // The column order here must match the order of the values bound below. The text is built once
    // and reused, since it does not depend on the number.
    static const QString statement = appserver::requestStatements().insert(
        {"CDFILISOLI", "NRSOLISUPRI", "IDSITUSOLISUP", "DSOBSSOLISUP", "VRAPROVADOSUP",
         "DTSOLISUPRI", "CDCLIENTE"});
    // Values whose stored form may differ by backend go through bindable with their field type.
    // The last one is an empty text, which the first test expects back as null.
    sql.run(statement,
            {QStringLiteral("0001"), number, QStringLiteral("P"),
             sql.bindable(TFieldType::ftString, QStringLiteral("Observação ñ")),
             sql.bindable(TFieldType::ftFloat, 1234.5), sql.bindable(TFieldType::ftDateTime, kWhen),
             sql.bindable(TFieldType::ftString, QString())});
  }
  // Counts through the test server's helper instead of the Sql under test, so the result does not
  // rest on the code being checked.
  int stored() {
    return server.scalar("SELECT COUNT(*) FROM SOLISUPRI WHERE NRSOLISUPRI = ?", {kNumber}).toInt();
  }

  static constexpr const char* kName = "sql-backend-test";
  // Carries 250 milliseconds on purpose: the first test shows that the stored time comes back cut
  // to the second.
  static inline const QDateTime kWhen{QDate(2026, 12, 18), QTime(13, 45, 7, 250)};
  // Declared before the handle, the cache and the writer, so it is destroyed after them.
  TestServer server{Storage::FirebirdWhenConfigured};
  QSqlDatabase db;
  appserver::StatementCache cache;
  appserver::WriterQueue writer;
};

TEST_P(SqlBackendTest, ValuesGoInAndComeBackAlikeThroughRowsAndPackets) {
  Sql sql = this->sql();
  insert(sql, kNumber);
  const QString select = appserver::requestStatements().selectByKey(
      {"DSOBSSOLISUP", "VRAPROVADOSUP", "DTSOLISUPRI", "CDCLIENTE"});
  // What 13:45:07.250 must read back as: 13:45:07, on each backend.
  const QDateTime toTheSecond(kWhen.date(), QTime(13, 45, 7));
  {
    // The block ends this statement before readPacket runs the same text further down.
    appserver::Statement row = sql.run(select, {QStringLiteral("0001"), kNumber});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(Sql::readable(TFieldType::ftString, row.value(0)), QStringLiteral("Observação ñ"));
    EXPECT_EQ(Sql::readable(TFieldType::ftFloat, row.value(1)).toDouble(), 1234.5);
    EXPECT_EQ(Sql::readable(TFieldType::ftDateTime, row.value(2)).toDateTime(), toTheSecond);
    EXPECT_FALSE(Sql::readable(TFieldType::ftString, row.value(3)).isValid())
        << "an empty text is stored as null";
    EXPECT_FALSE(row.next());
  }
  // SHOWN has no column in the select. Its entry in the index list below is -1, and such a field
  // must arrive as null, while 0 to 3 name the select's columns.
  const FieldDefs fields{{"DSOBSSOLISUP", TFieldType::ftString, 2000},
                         {"VRAPROVADOSUP", TFieldType::ftFloat, 0},
                         {"DTSOLISUPRI", TFieldType::ftDateTime, 0},
                         {"CDCLIENTE", TFieldType::ftString, 21},
                         {"SHOWN", TFieldType::ftString, 1}};
  const RecordPacket packet =
      sql.readPacket(select, {QStringLiteral("0001"), kNumber}, fields, {0, 1, 2, 3, -1});
  ASSERT_EQ(packet.rows.size(), 1);
  const Row& row = packet.rows.first();
  EXPECT_EQ(row.value(fields, 0).toString(), QStringLiteral("Observação ñ"));
  EXPECT_EQ(row.value(fields, 1).toDouble(), 1234.5);
  EXPECT_EQ(row.value(fields, 2).toDateTime(), toTheSecond);
  EXPECT_FALSE(row.value(fields, 3).isValid());
  EXPECT_FALSE(row.value(fields, 4).isValid());
}

TEST_P(SqlBackendTest, ATransactionThatFailsLeavesNothingAndOneThatEndsStays) {
  Sql sql = this->sql();
  // The refusal must undo the insert and still reach the caller with its own type, not wrapped as
  // a database failure.
  EXPECT_THROW(sql.inTransaction([&] {
    insert(sql, kNumber);
    throw appserver::Refusal(QStringLiteral("no"));
  }),
               appserver::Refusal);
  EXPECT_EQ(stored(), 0);
  sql.inTransaction([&] { insert(sql, kNumber); });
  EXPECT_EQ(stored(), 1);
  // A statement that fails is a database failure, and the transaction goes with it.
  EXPECT_THROW(sql.inTransaction([&] {
    // The row committed above is deleted first, so the first insert succeeds and the second one
    // breaks the key. The rollback has to undo the delete as well: the count stays 1, where a kept
    // delete would give 0.
    sql.run(appserver::requestStatements().deleteWhere(), {QStringLiteral("0001"), kNumber});
    insert(sql, kNumber);
    insert(sql, kNumber);  // the same key twice
  }),
               appserver::DatabaseFailure);
  EXPECT_EQ(stored(), 1);
}

TEST_P(SqlBackendTest, AStatementRunsAgainWhileItsFirstRowsAreRead) {
  Sql sql = this->sql();
  insert(sql, kNumber);
  const QString select = appserver::requestStatements().selectByKey({"NRSOLISUPRI"});
  appserver::Statement first = sql.run(select, {QStringLiteral("0001"), kNumber});
  // Same text and values while the first result is still unread. With kept statements this must
  // not reset or take over the one in use, so the second is read before the first.
  appserver::Statement second = sql.run(select, {QStringLiteral("0001"), kNumber});
  ASSERT_TRUE(second.next());
  ASSERT_TRUE(first.next());
  EXPECT_EQ(first.value(0).toString(), kNumber);
  EXPECT_EQ(second.value(0).toString(), kNumber);
}

// Bool() yields false and true; the lambda turns them into readable test name endings.
INSTANTIATE_TEST_SUITE_P(Statements, SqlBackendTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Kept" : "PreparedEachTime"; });

}  // namespace
}  // namespace rqm::testing
