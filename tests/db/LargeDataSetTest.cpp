// The generator of large data sets, at a small size, on every dialect.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QTemporaryDir>

#include "db/LargeDataSet.h"
#include "db/Schema.h"
#include "host/data/Exceptions.h"
#include "screen/SoliSupriQueries.h"
#include "tests/db/TestDatabases.h"
#include "tests/db/TestPrinters.h"

using rqm::db::Dialect;

namespace {

int count(dtmDBGeral& db, const char* statement) {
  QSqlQuery query(db.Database());
  // An error gives -1, which no row count can equal, so a failed statement is not mistaken for an
  // empty table.
  if (!query.exec(QString::fromLatin1(statement)) || !query.next()) return -1;
  return query.value(0).toInt();
}

class LargeDataSet : public ::testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    QString url;
    if (GetParam() == Dialect::Sqlite) {
      url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("large.db"));
    } else {
      // An empty address means there is no server to test with. The skip leaves SetUp at once, so
      // db stays null and the test body does not run.
      if (rqm::dbtest::firebirdUrlOrSkip().isEmpty()) GTEST_SKIP();
      url = rqm::dbtest::createFirebirdDatabase(QStringLiteral("large"));
    }
    db = std::make_unique<dtmDBGeral>(url);
  }
  QTemporaryDir dir;
  // Declared after dir, so the connection closes before the temporary folder with the SQLite file
  // is removed.
  std::unique_ptr<dtmDBGeral> db;
};

TEST_P(LargeDataSet, AddsTheRowsOnTopOfTheDemoData) {
  rqm::schema::createSchema(*db, true);
  // The four numbers are suppliers, customers, requests and items per request, so 12 requests with
  // 3 items give 36 lines. The 6 and 5 added below are the demo data's own suppliers and
  // customers. The requests go to branch 0005, whose last used number must end at 12.
  rqm::schema::generateLargeDataSet(*db, {40, 30, 12, 3});
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM FORNECEDOR"), 40 + 6);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM CLIENTE"), 30 + 5);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM SOLISUPRI WHERE CDFILISOLI = '0005'"), 12);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM ITEMSOLISUPRI WHERE CDFILISOLI = '0005'"), 36);
  EXPECT_EQ(
      count(*db, "SELECT COUNT(DISTINCT IDSITUSOLISUP) FROM SOLISUPRI WHERE CDFILISOLI = '0005'"),
      4);
  EXPECT_EQ(count(*db, "SELECT NRULTSOLI FROM SEQSOLISUPRI WHERE CDFILISOLI = '0005'"), 12);

  TSoliSupriQueries queries(db.get());
  // Opens one of the screen's own queries, to show that it finds a generated supplier by its key.
  TADOIBQuery& q = queries.qryFornecedor;
  q.ParamByName(QStringLiteral("P_CDFORNECED"))
      ->SetAsString(rqm::schema::generatedSupplierNumber(17));
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("CDFORNECED"))->AsString(), u"G000000017");
  EXPECT_EQ(q.FieldByName(QStringLiteral("IDTPIJURFORN"))->AsString(), u"F");
}

TEST_P(LargeDataSet, NeedsTheDemoDataAndAddsNothingWithout) {
  // With false the tables are created without demo rows. The generator must then throw and leave
  // no supplier behind; a missing table would show as -1, not 0.
  rqm::schema::createSchema(*db, false);
  EXPECT_THROW(rqm::schema::generateLargeDataSet(*db, {10, 10, 1, 1}), Exception);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM FORNECEDOR"), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialects, LargeDataSet,
                         ::testing::Values(Dialect::Sqlite, Dialect::InterBase),
                         [](const auto& info) {
                           return info.param == Dialect::Sqlite ? "Sqlite" : "Firebird";
                         });

}  // namespace
