// The host's local copy of the parameters table, refreshed from the host database.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "host/data/Exceptions.h"
#include "host/db/LocalCache.h"
#include "tests/db/TestDatabases.h"
#include "tests/db/TestPrinters.h"

using rqm::db::Dialect;

namespace {

// The rows of a cached table, each as its values joined by "|", in the table's order.
QStringList cachedRows(const QString& cacheFile, const QString& statement) {
  // The cache is opened on a connection of its own that closes on return, so the file is not held
  // open when a later refresh replaces it.
  dtmDBGeral cache(QStringLiteral("sqlite:") + cacheFile);
  QSqlQuery query(cache.Database());
  // A failed statement gives the single row "error", which keeps a missing table apart from an
  // empty one.
  if (!query.exec(statement)) return {QStringLiteral("error")};
  QStringList rows;
  while (query.next()) {
    QStringList cells;
    // Nulls are written as a visible mark, since as text they would look the same as empty values.
    for (int i = 0; i < query.record().count(); ++i)
      cells.append(query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
    rows.append(cells.join(u'|'));
  }
  return rows;
}

class LocalCache : public ::testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    db = rqm::dbtest::openDemoDatabase(GetParam());
    if (!db) GTEST_SKIP();
    // The cache subfolder is not created here, so the first refresh has to make it.
    cacheFile = dir.filePath(QStringLiteral("cache/local.db"));
  }
  std::unique_ptr<dtmDBGeral> db;
  QTemporaryDir dir;
  QString cacheFile;
};

TEST_P(LocalCache, CopiesTheParametersTable) {
  rqm::db::refreshLocalCache(*db, cacheFile, {QStringLiteral("PARGERALRQM")});
  EXPECT_EQ(
      cachedRows(cacheFile, QStringLiteral("SELECT CDFILSOLISUP, CDGRUPPRODDESP, CDSUBGRPRODDESP "
                                           "FROM PARGERALRQM")),
      QStringList{QStringLiteral("0001|0010|0001")});
}

TEST_P(LocalCache, KeepsNullsNumbersAndDates) {
  // The second name is in lower case on purpose: table names are accepted in any case.
  rqm::db::refreshLocalCache(*db, cacheFile,
                             {QStringLiteral("SOLISUPRI"), QStringLiteral("prodtiposupri")});
  const QStringList requests = cachedRows(
      cacheFile, QStringLiteral("SELECT NRSOLISUPRI, DTSOLISUPRI, VRAPROVADOSUP, CDCLIENTE FROM "
                                "SOLISUPRI WHERE CDFILISOLI = '0001' AND NRSOLISUPRI = "
                                "'0000000002'"));
  const QString day = QDate::currentDate().addDays(-10).toString(Qt::ISODate);
  // The date must arrive as ISO text with a T, the amount as 317.5 without padding, and the
  // missing customer as a real null, whichever dialect the row came from.
  EXPECT_EQ(requests, QStringList{QStringLiteral("0000000002|%1T14:00:00|317.5|<null>").arg(day)});
  EXPECT_EQ(cachedRows(cacheFile, QStringLiteral("SELECT COUNT(*) FROM PRODTIPOSUPRI")),
            QStringList{QStringLiteral("8")});
}

TEST_P(LocalCache, ReplacesThePreviousCopy) {
  rqm::db::refreshLocalCache(*db, cacheFile, {QStringLiteral("PARGERALRQM")});
  {
    // The scope closes the cache before it is refreshed again.
    dtmDBGeral cache(QStringLiteral("sqlite:") + cacheFile);
    QSqlQuery change(cache.Database());
    // The changed value marks the old copy. The single expected row at the end shows both that the
    // mark is gone and that rows were not added to the old ones.
    ASSERT_TRUE(change.exec(QStringLiteral("UPDATE PARGERALRQM SET CDFILSOLISUP = 'XXXX'")));
  }
  rqm::db::refreshLocalCache(*db, cacheFile, {QStringLiteral("PARGERALRQM")});
  EXPECT_EQ(cachedRows(cacheFile, QStringLiteral("SELECT CDFILSOLISUP FROM PARGERALRQM")),
            QStringList{QStringLiteral("0001")});
}

TEST_P(LocalCache, RefusesNamesThatAreNoTablesAndChangesNothing) {
  rqm::db::refreshLocalCache(*db, cacheFile, {QStringLiteral("PARGERALRQM")});
  // Covers an unknown table, a second statement after a semicolon, a trailing SQL comment and an
  // empty name.
  for (const char* name : {"NOSUCHTABLE", "PARGERALRQM; DROP TABLE FILIAL", "FILIAL --", ""}) {
    SCOPED_TRACE(name);
    // The valid FILIAL comes first in the list. If names were checked only as each table was
    // copied, FILIAL would already be in the cache when the bad name was refused.
    EXPECT_THROW(rqm::db::refreshLocalCache(*db, cacheFile,
                                            {QStringLiteral("FILIAL"), QString::fromLatin1(name)}),
                 Exception);
  }
  // The earlier copy must survive the refused calls with its one row.
  EXPECT_EQ(cachedRows(cacheFile, QStringLiteral("SELECT COUNT(*) FROM PARGERALRQM")),
            QStringList{QStringLiteral("1")});
  EXPECT_EQ(cachedRows(cacheFile, QStringLiteral("SELECT COUNT(*) FROM FILIAL")),
            QStringList{QStringLiteral("error")})
      << "the refused refresh copied a table";
}

TEST_P(LocalCache, TheHostsRefreshUsesTheSharedConnection) {
  // AtualizaLocalCache takes no path, so this variable points it at the test's file.
  qputenv("RQM_LOCAL_CACHE", cacheFile.toUtf8());
  // Another test may have left a shared connection open, and the next check needs there to be
  // none: without one the refresh must throw.
  dtmDBGeral::CloseShared();
  EXPECT_THROW(rqm::db::AtualizaLocalCache({QStringLiteral("PARGERALRQM")}), Exception);
  dtmDBGeral::OpenShared(db->Url().display());
  rqm::db::AtualizaLocalCache({QStringLiteral("PARGERALRQM")});
  // The shared connection and the variable belong to the whole process, so both are undone before
  // the result is read, or they would carry over into later tests.
  dtmDBGeral::CloseShared();
  qunsetenv("RQM_LOCAL_CACHE");
  EXPECT_EQ(cachedRows(cacheFile, QStringLiteral("SELECT CDFILSOLISUP FROM PARGERALRQM")),
            QStringList{QStringLiteral("0001")});
}

INSTANTIATE_TEST_SUITE_P(Dialects, LocalCache,
                         ::testing::Values(Dialect::Sqlite, Dialect::InterBase),
                         [](const auto& info) {
                           // Gives each dialect a readable test name; the InterBase one runs on
                           // Firebird.
                           return info.param == Dialect::Sqlite ? "Sqlite" : "Firebird";
                         });

}  // namespace
