// The demo data on every dialect, the SQL functions SQLite gets, and the creation of the demo
// database.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "db/Schema.h"
#include "host/db/SqlConnection.h"
#include "tests/db/TestDatabases.h"
#include "tests/db/TestPrinters.h"

using rqm::db::Dialect;

namespace {

// The single value of a statement; fails the test on a database error.
QVariant scalar(const QSqlDatabase& db, const QString& statement) {
  QSqlQuery query(db);
  if (!query.exec(statement) || !query.next()) {
    // The failure is recorded without stopping the test. This matters because the invalid value
    // returned next reads as 0 through toInt, which a check for zero rows would otherwise accept.
    ADD_FAILURE() << statement.toStdString() << ": " << query.lastError().text().toStdString();
    return {};
  }
  return query.value(0);
}

// Runs each test once per dialect, on a demo database opened anew for that test. A dialect for
// which no database can be opened is skipped rather than failed.
class Demo : public ::testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    db = rqm::dbtest::openDemoDatabase(GetParam());
    if (!db) GTEST_SKIP();
    connection = db->Database();
  }
  std::unique_ptr<dtmDBGeral> db;
  // Declared after db, so this handle is released before the object it came from is destroyed.
  QSqlDatabase connection;
};

TEST_P(Demo, HasRequestsWithItemLinesInEverySituation) {
  for (const char* situation : {"P", "A", "L", "C"}) {
    SCOPED_TRACE(situation);
    // The join drops requests without item lines, so a situation counts only if at least one of
    // its requests has an item.
    EXPECT_GE(scalar(connection, QStringLiteral("SELECT COUNT(*) FROM SOLISUPRI S, ITEMSOLISUPRI I "
                                                "WHERE S.CDFILISOLI = I.CDFILISOLI AND "
                                                "S.NRSOLISUPRI = I.NRSOLISUPRI AND "
                                                "S.IDSITUSOLISUP = '%1'")
                                     .arg(QLatin1String(situation)))
                  .toInt(),
              1);
  }
  EXPECT_GE(scalar(connection, QStringLiteral("SELECT COUNT(DISTINCT CDOPERSOLI) FROM SOLISUPRI"))
                .toInt(),
            3);
  EXPECT_EQ(scalar(connection,
                   QStringLiteral("SELECT NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = 'ADMIN'"))
                .toString(),
            u"Administrador");
}

TEST_P(Demo, ReferencesOfRequestsAndItemsExist) {
  // Each statement counts rows whose reference leads nowhere, so every result must be 0. The
  // customer and the proposal are optional and are checked only when filled in. A supplier must
  // also have its NRINSJURFORN. The last statement compares numbers, not text, because request
  // numbers are padded with zeros: request 0000000003 needs a NRULTSOLI of at least 3, and a
  // branch without a sequence row counts as an error too.
  const char* orphans[] = {
      "SELECT COUNT(*) FROM SOLISUPRI S WHERE NOT EXISTS (SELECT 1 FROM TIPOSUPRI T WHERE "
      "T.CDTIPOSUPRI = S.CDTIPOSUPRI)",
      "SELECT COUNT(*) FROM SOLISUPRI S WHERE NOT EXISTS (SELECT 1 FROM FORNECEDOR F WHERE "
      "F.CDFORNECED = S.CDFORNBENEF AND F.NRINSJURFORN IS NOT NULL)",
      "SELECT COUNT(*) FROM SOLISUPRI S WHERE NOT EXISTS (SELECT 1 FROM OPERADOR O WHERE "
      "O.CDOPERADOR = S.CDOPERSOLI)",
      "SELECT COUNT(*) FROM SOLISUPRI S WHERE NOT EXISTS (SELECT 1 FROM CENTCUSTFIL C WHERE "
      "C.CDCENTCUST = S.CDCENTCUST AND C.CDFILIAL = S.CDFILAPROVSOLI)",
      "SELECT COUNT(*) FROM SOLISUPRI S WHERE S.CDCLIENTE IS NOT NULL AND NOT EXISTS (SELECT 1 "
      "FROM CLIENTE C WHERE C.CDCLIENTE = S.CDCLIENTE)",
      "SELECT COUNT(*) FROM SOLISUPRI S WHERE S.NRPROPOSFAS IS NOT NULL AND NOT EXISTS (SELECT 1 "
      "FROM PROPOSTAFAS P WHERE P.NRPROPOSFAS = S.NRPROPOSFAS AND P.NRVERPROPFAS = "
      "S.NRVERPROPFAS AND P.CDTIPOSERV = S.CDTIPOSERV AND P.NRSERVPROP = S.NRSERVPROP)",
      "SELECT COUNT(*) FROM ITEMSOLISUPRI I WHERE NOT EXISTS (SELECT 1 FROM PRODUTO P WHERE "
      "P.CDPRODUTO = I.CDPRODSOLISUP)",
      // the next number of each requesting branch is free
      "SELECT COUNT(*) FROM SOLISUPRI S WHERE NOT EXISTS (SELECT 1 FROM SEQSOLISUPRI Q WHERE "
      "Q.CDFILISOLI = S.CDFILISOLI AND Q.NRULTSOLI >= CAST(S.NRSOLISUPRI AS INTEGER))",
  };
  for (const char* statement : orphans)
    EXPECT_EQ(scalar(connection, QString::fromLatin1(statement)).toInt(), 0) << statement;
}

TEST_P(Demo, DatesReadBackAsDatesAndTextsAsUnicode) {
  QSqlQuery query(connection);
  ASSERT_TRUE(query.exec(QStringLiteral(
      "SELECT DTSOLISUPRI, DTINIUTILIZASUP, DSOBSSOLISUP FROM SOLISUPRI WHERE CDFILISOLI = '0001' "
      "AND NRSOLISUPRI = '0000000001'")));
  ASSERT_TRUE(query.next());
  const QDateTime requested = query.value(0).toDateTime();
  const QDateTime start = query.value(1).toDateTime();
  ASSERT_TRUE(requested.isValid()) << query.value(0).toString().toStdString();
  // The demo dates are relative to the day the data is created, so the expected values are
  // computed from today and not written as fixed dates.
  EXPECT_EQ(requested.date(), QDate::currentDate().addDays(-3));
  EXPECT_EQ(requested.time(), QTime(9, 30));
  EXPECT_EQ(start.date(), QDate::currentDate().addDays(5));
  // The accented letters show that text passes through the driver and the database character set
  // unchanged.
  EXPECT_EQ(query.value(2).toString(), u"Viagem para reunião de implantação no cliente.");
  if (GetParam() == Dialect::Sqlite) {
    // On SQLite the column value is text, so its exact form matters too: a T between date and
    // time, and no fraction of a second.
    EXPECT_EQ(query.value(0).toString(), requested.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
  }
}

INSTANTIATE_TEST_SUITE_P(Dialects, Demo, ::testing::Values(Dialect::Sqlite, Dialect::InterBase),
                         [](const auto& info) {
                           // The returned word becomes part of the test name, where only letters,
                           // digits and underscores are allowed. The InterBase dialect is run
                           // against Firebird.
                           return info.param == Dialect::Sqlite ? "Sqlite" : "Firebird";
                         });

TEST(InterBaseObjects, ParamHandsItsInputBackAndNvlstrReplacesNull) {
  auto db = rqm::dbtest::openDemoDatabase(Dialect::InterBase);
  if (!db) return;
  const QSqlDatabase connection = db->Database();
  // PARAM is used like a table and gives back its argument as a row.
  EXPECT_EQ(scalar(connection, QStringLiteral("SELECT PARAM FROM PARAM('abc')")).toString(),
            u"abc");
  // A null argument must still give a row, since scalar reports a failure when a statement returns
  // none.
  EXPECT_TRUE(scalar(connection, QStringLiteral("SELECT PARAM FROM PARAM(NULL)")).isNull());
  // RDB$DATABASE is a system table with exactly one row, which makes it the usual source for
  // selecting a bare expression.
  EXPECT_EQ(
      scalar(connection, QStringLiteral("SELECT NVLSTR(NULL, 'b') FROM RDB$DATABASE")).toString(),
      u"b");
  EXPECT_EQ(
      scalar(connection, QStringLiteral("SELECT NVLSTR('a', 'b') FROM RDB$DATABASE")).toString(),
      u"a");
  EXPECT_EQ(scalar(connection, QStringLiteral("SELECT COUNT(*) FROM PARAM('x')")).toInt(), 1);
}

TEST(SqliteFunctions, NvlAndToNumberBehaveAsOnOracle) {
  // Opening the connection is enough to have the functions; the in-memory database needs no schema
  // here.
  dtmDBGeral db(QStringLiteral("sqlite::memory:"));
  struct Case {
    const char* expression;
    QVariant expected;  // invalid: null
  };
  // NVL replaces only null: an empty text and a zero are kept. TO_NUMBER ignores blanks around the
  // number, accepts an exponent and passes numbers through, while null and empty text give null.
  // The twenty nines do not fit a 64-bit integer and come back as the nearest double, 1e20.
  const Case cases[] = {
      {"NVL(NULL, 'b')", QStringLiteral("b")},
      {"NVL('a', 'b')", QStringLiteral("a")},
      {"NVL('', 'b')", QStringLiteral("")},
      {"NVL(0, 5)", 0},
      {"NVL(NULL, NULL)", QVariant()},
      {"TO_NUMBER('12')", 12},
      {"TO_NUMBER(' 3.5 ')", 3.5},
      {"TO_NUMBER('-1e3')", -1000.0},
      {"TO_NUMBER(7.25)", 7.25},
      {"TO_NUMBER(NVL(NULL, 0))", 0},
      {"TO_NUMBER(NULL)", QVariant()},
      {"TO_NUMBER('')", QVariant()},
      {"TO_NUMBER('99999999999999999999')", 1e20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const QVariant value =
        scalar(db.Database(), QStringLiteral("SELECT %1").arg(QLatin1String(c.expression)));
    // The null check comes first because an invalid expected value has no type to compare.
    // Everything that is not text is compared as a double, so it does not matter whether the
    // driver returns 12 or 12.0.
    if (!c.expected.isValid())
      EXPECT_TRUE(value.isNull());
    else if (c.expected.metaType().id() == QMetaType::QString)
      EXPECT_EQ(value.toString(), c.expected.toString());
    else
      EXPECT_DOUBLE_EQ(value.toDouble(), c.expected.toDouble());
  }
  // Text made only of blanks is an error, unlike empty text, and so is a number followed by
  // letters.
  for (const char* invalid : {"TO_NUMBER('abc')", "TO_NUMBER('12abc')", "TO_NUMBER('  ')"}) {
    QSqlQuery query(db.Database());
    // An error raised inside an SQL function may show up when the statement is executed or when
    // the first row is fetched, so the query must fail at either step.
    EXPECT_FALSE(query.exec(QStringLiteral("SELECT %1").arg(QLatin1String(invalid))) &&
                 query.next())
        << invalid;
    EXPECT_TRUE(query.lastError().text().contains(u"invalid number")) << invalid;
  }
}

TEST(DemoDatabase, IsCreatedOnceAndThenReused) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sub/demo.db"));
  // The folder is made here, before the database file is first requested.
  QDir().mkpath(dir.filePath(QStringLiteral("sub")));
  const QString url = rqm::schema::prepareDemoDatabase(path);
  EXPECT_EQ(url, QStringLiteral("sqlite:") + path);
  {
    // The inner scope closes this connection before the file is prepared a second time.
    dtmDBGeral db(url);
    ASSERT_TRUE(rqm::schema::hasSchema(db));
    QSqlQuery change(db.Database());
    // The deletion serves as a marker. If the second call built the data again, branch 0005 would
    // be back and the final count would not be 4.
    ASSERT_TRUE(change.exec(QStringLiteral("DELETE FROM FILIAL WHERE CDFILIAL = '0005'")));
  }
  EXPECT_EQ(rqm::schema::prepareDemoDatabase(path), url);
  dtmDBGeral db(url);
  EXPECT_EQ(scalar(db.Database(), QStringLiteral("SELECT COUNT(*) FROM FILIAL")).toInt(), 4);
}

// SQLite checks foreign keys only on connections that switch this on, so the test shows that
// connections opened by the program do so.
TEST(DemoDatabase, ForeignKeysAreEnforcedOnSqlite) {
  auto db = rqm::dbtest::openDemoDatabase(Dialect::Sqlite);
  QSqlQuery query(db->Database());
  EXPECT_FALSE(query.exec(QStringLiteral(
      "INSERT INTO ITEMSOLISUPRI (CDFILISOLI, NRSOLISUPRI, CDPRODSOLISUP) VALUES ('0009', "
      "'0000000001', '0000000001')")));
  // Only the request row is deleted here; its item lines must disappear through the foreign key,
  // with no statement of their own.
  ASSERT_TRUE(query.exec(QStringLiteral(
      "DELETE FROM SOLISUPRI WHERE CDFILISOLI = '0001' AND NRSOLISUPRI = '0000000001'")));
  EXPECT_EQ(scalar(db->Database(), QStringLiteral("SELECT COUNT(*) FROM ITEMSOLISUPRI WHERE "
                                                  "CDFILISOLI = '0001' AND NRSOLISUPRI = "
                                                  "'0000000001'"))
                .toInt(),
            0);
}

}  // namespace
