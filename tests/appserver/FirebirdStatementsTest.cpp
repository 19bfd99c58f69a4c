// The statements the server runs on Firebird through the client interface: values both ways,
// and which transaction a statement lands in.
#include <gtest/gtest.h>

#include "appserver/sql/Sql.h"
#include "host/db/SqlConnection.h"
#include "support/TestServer.h"

namespace rqm::testing {
namespace {

// Each test works on a connection of its own to the test server's database, running statements
// through appserver::Sql and checking the rows it gets back. What must be committed is checked
// through `seen`, which reads over the server's connection, so a change still pending on `db`
// would not show there. The Sql objects of a test share one statement cache, which must not
// outlive the connection. Without Firebird every test is skipped.
class FirebirdStatementsTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, but gtest still calls
  // TearDown, which therefore has to cope with a connection that was never opened.
  void SetUp() override {
    if (!server.onFirebird()) GTEST_SKIP() << "needs the tests' Firebird server";
    db = db::openConnection(db::DatabaseUrl::parse(server.options().databaseUrl), kName);
    ASSERT_TRUE(db.isOpen());
  }
  // The order matters: the kept statements go first, then the handle, then the named connection,
  // because Qt wants no query or QSqlDatabase copy alive when a connection is removed.
  void TearDown() override {
    cache.reset();
    db = {};
    db::closeConnection(kName);
  }
  // What the test server's connection sees: what another server instance would.
  QVariant seen(const QString& statement) { return server.scalar(statement); }

  static constexpr const char* kName = "firebird-statements-test";
  TestServer server{Storage::FirebirdWhenConfigured};
  QSqlDatabase db;
  appserver::StatementCache cache;
};

TEST_F(FirebirdStatementsTest, ValuesGoInAndComeBackAsTheirTypes) {
  appserver::Sql sql(db, db::Dialect::InterBase, &cache);
  const QDateTime when(QDate(2026, 12, 18), QTime(13, 45, 7, 250));
  // Firebird cannot tell the type of a bare parameter in a select list, hence the casts. The
  // literal 'ab ' takes no parameter, so the seventh value, "42", feeds column 7. RDB$DATABASE
  // holds exactly one row.
  appserver::Statement row = sql.run(
      "SELECT CAST(? AS VARCHAR(20)), CAST(? AS BIGINT), CAST(? AS DOUBLE PRECISION),"
      " CAST(? AS TIMESTAMP), CAST(? AS VARCHAR(5)), CAST(? AS NUMERIC(9,2)), 'ab ',"
      " CAST(? AS INTEGER) FROM RDB$DATABASE",
      {QString("Solicitação ñ"), qlonglong(9007199254740993LL), 1234.5, when,
       QVariant(QMetaType::fromType<QString>()), 12.34, QString("42")});
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toString(), "Solicitação ñ");
  // This is 2^53 + 1, which a double cannot hold: a detour through one would give
  // 9007199254740992.
  EXPECT_EQ(row.value(1).toLongLong(), 9007199254740993LL);
  EXPECT_EQ(row.value(2).toDouble(), 1234.5);
  EXPECT_EQ(row.value(3).toDateTime(), when);
  EXPECT_FALSE(row.value(4).isValid()) << "a null parameter comes back null";
  // 12.34 has no exact binary form, unlike 1234.5 above, so this one needs a tolerance.
  EXPECT_NEAR(row.value(5).toDouble(), 12.34, 1e-9);
  EXPECT_EQ(row.value(6).toString(), "ab") << "fixed-width texts lose their padding";
  EXPECT_EQ(row.value(7).toInt(), 42) << "a text is converted to the parameter's type";
  EXPECT_FALSE(row.next());
}

TEST_F(FirebirdStatementsTest, RowsReadFromTheColumnsAreTheRowsOfTheirValues) {
  // The list's reader takes texts, floats and time stamps as the client holds them; every other
  // kind, and a column of another type than its field, goes through the value.
  appserver::Sql sql(db, db::Dialect::InterBase, &cache);
  const FieldDefs fields{{"T", TFieldType::ftString, 5},  {"U", TFieldType::ftString, 20},
                         {"F", TFieldType::ftFloat, 0},   {"D", TFieldType::ftDateTime, 0},
                         {"N", TFieldType::ftFloat, 0},   {"I", TFieldType::ftString, 10},
                         {"X", TFieldType::ftString, 10}, {"Z", TFieldType::ftDateTime, 0},
                         {"C", TFieldType::ftString, 4},  {"Y", TFieldType::ftDateTime, 0},
                         {"S", TFieldType::ftFloat, 0}};
  const QString statement =
      "SELECT CAST(? AS VARCHAR(20)), CAST(? AS VARCHAR(20)), CAST(? AS DOUBLE PRECISION),"
      " CAST(? AS TIMESTAMP), CAST(? AS NUMERIC(9,2)), CAST(? AS INTEGER), CAST(NULL AS"
      " VARCHAR(3)), CAST(NULL AS TIMESTAMP), CAST('ab' AS CHAR(4)), CAST(? AS DATE),"
      " CAST(? AS VARCHAR(10)) FROM RDB$DATABASE";
  // Eight values serve eleven columns: columns 6 to 8 are constants, so the date goes to column 9
  // and "7.25" to column 10.
  const QVariantList values{QString("longer than five"),
                            QString("Solicitação ñ"),
                            -0.5,
                            QDateTime(QDate(1858, 11, 16), QTime(23, 59, 59, 999)),
                            12.34,
                            QString("42"),
                            QDate(2026, 12, 31),
                            QString("7.25")};
  const RecordPacket read =
      sql.readPacket(statement, values, fields, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  ASSERT_EQ(read.rows.size(), 1);
  appserver::Statement row = sql.run(statement, values);
  ASSERT_TRUE(row.next());
  QVariantList expected;
  // The expected row takes the slower path, value by value, each converted for its field's type.
  for (int i = 0; i < fields.size(); ++i)
    expected.append(appserver::Sql::readable(fields[i].type, row.value(i)));
  const Row byValues = Row::fromValues(fields, expected);
  EXPECT_TRUE(read.rows[0].sameValues(byValues));
  // Equal rows could still be wrong in the same way, so some fields are also checked against
  // literals. Here the field's size of 5 cuts the text the 20-wide column returned.
  EXPECT_EQ(read.rows[0].text(fields, 0), "longe");
  EXPECT_EQ(read.rows[0].text(fields, 1), "Solicitação ñ");
  // One millisecond before Firebird's day zero, 17 November 1858: the day number is -1 while the
  // time of day still counts forward.
  EXPECT_EQ(read.rows[0].dateTime(fields, 3),
            QDateTime(QDate(1858, 11, 16), QTime(23, 59, 59, 999)));
  EXPECT_EQ(read.rows[0].text(fields, 8), "ab");
  EXPECT_EQ(read.rows[0].number(fields, 10), 7.25);
}

TEST_F(FirebirdStatementsTest, TransactionsCommitWhereTheyShould) {
  const QString counter = "SELECT NRULTSOLI FROM SEQSOLISUPRI WHERE CDFILISOLI = '0001'";
  const QString bump =
      "UPDATE SEQSOLISUPRI SET NRULTSOLI = NRULTSOLI + 1 WHERE CDFILISOLI = '0001'";
  {
    appserver::Sql sql(db, db::Dialect::InterBase, &cache);
    // A write outside a transaction is committed at once.
    sql.run("INSERT INTO SEQSOLISUPRI (CDFILISOLI, NRULTSOLI) VALUES ('0001', 0)");
    EXPECT_EQ(seen(counter).toInt(), 0);
    EXPECT_EQ(sql.run(bump).numRowsAffected(), 1);
    EXPECT_EQ(seen(counter).toInt(), 1);

    // Every read sees what another connection committed before it ran.
    const auto read = [&] {
      // -1 stands for a missing row, which a counter of 0 could not be told from.
      appserver::Statement row = sql.run(counter);
      return row.next() ? row.value(0).toInt() : -1;
    };
    EXPECT_EQ(read(), 1);
    server.exec("UPDATE SEQSOLISUPRI SET NRULTSOLI = 5 WHERE CDFILISOLI = '0001'");
    EXPECT_EQ(read(), 5);
    // Back to 1, the value the rollback check below relies on.
    server.exec("UPDATE SEQSOLISUPRI SET NRULTSOLI = 1 WHERE CDFILISOLI = '0001'");
    EXPECT_EQ(read(), 1);

    // An inner transaction commits on its own, whatever becomes of the outer one.
    struct Undone {};
    // The inner insert touches another row than the outer update, so the two transactions do not
    // conflict. `Undone` is a local type, so no database error can pass for it.
    EXPECT_THROW(sql.inTransaction([&] {
      sql.run(bump);
      sql.inTransaction(
          [&] { sql.run("INSERT INTO SEQSOLISUPRI (CDFILISOLI, NRULTSOLI) VALUES ('0002', 10)"); });
      throw Undone{};
    }),
                 Undone);
    EXPECT_EQ(seen(counter).toInt(), 1) << "the outer transaction was rolled back";
    EXPECT_EQ(seen("SELECT NRULTSOLI FROM SEQSOLISUPRI WHERE CDFILISOLI = '0002'").toInt(), 10);
    EXPECT_TRUE(sql.nestsTransactions());
  }
  // The same statements again, on the kept prepared ones.
  appserver::Sql sql(db, db::Dialect::InterBase, &cache);
  // The rolled-back bump left 1, so this committed one gives 2.
  sql.inTransaction([&] { sql.run(bump); });
  EXPECT_EQ(seen(counter).toInt(), 2);
}

}  // namespace
}  // namespace rqm::testing
