// The lookup query component on a real database: parameters, errors, read-only rows, reruns.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "db/Schema.h"
#include "host/data/TDataSource.h"
#include "host/db/SqlConnection.h"
#include "host/db/TADOIBQuery.h"
#include "tests/db/TestDatabases.h"
#include "tests/db/TestPrinters.h"

using rqm::db::Dialect;

namespace {

class Query : public ::testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    db = rqm::dbtest::openDemoDatabase(GetParam());
    if (!db) GTEST_SKIP();
  }
  std::unique_ptr<dtmDBGeral> db;
};

// A branch query like the screen's, on the test's connection.
void defineBranches(TADOIBQuery& q) {
  q.SQL = QStringLiteral("SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = :P_CDFILIAL");
  q.AddStringField(QStringLiteral("CDFILIAL"), 4, QStringLiteral("Código"));
  q.AddStringField(QStringLiteral("NMFILIAL"), 30, QStringLiteral("Nome"));
}

TEST_P(Query, EmptyTextReachesTheDatabaseAsNull) {
  TADOIBQuery q(QStringLiteral("qryNull"), db.get());
  q.SQL = QStringLiteral(
      "SELECT COUNT(*) AS N FROM FILIAL WHERE CAST(:P_VALOR AS VARCHAR(10)) IS NULL");
  q.ParamByName(QStringLiteral("P_VALOR"))->SetAsString(QString());
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("N"))->AsFloat(), 5);

  for (const char* value : {" ", "x", "0"}) {
    q.Close();
    q.ParamByName(QStringLiteral("P_VALOR"))->SetAsString(QString::fromLatin1(value));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("N"))->AsFloat(), 0) << '"' << value << '"';
  }
}

TEST_P(Query, DirectlyComparedEmptyParameterMatchesNothing) {
  TADOIBQuery q(QStringLiteral("qryBranches"), db.get());
  defineBranches(q);
  q.ParamByName(QStringLiteral("P_CDFILIAL"))->SetAsString(QString());
  q.Open();
  EXPECT_TRUE(q.Active());
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_TRUE(q.GetEOF());
}

TEST_P(Query, DatabaseErrorReachesTheCallerAndLeavesTheQueryClosed) {
  TADOIBQuery q(QStringLiteral("qryBranches"), db.get());
  defineBranches(q);
  q.ParamByName(QStringLiteral("P_CDFILIAL"))->SetAsString(QStringLiteral("0001"));
  q.Open();
  ASSERT_FALSE(q.IsEmpty());

  q.SQL = QStringLiteral("SELECT CDFILIAL, NOSUCHCOLUMN FROM FILIAL WHERE CDFILIAL = :P_CDFILIAL");
  try {
    q.Open();
    FAIL() << "no error";
  } catch (const Exception& e) {
    const QString expected = GetParam() == Dialect::Sqlite ? QStringLiteral("no such column")
                                                           : QStringLiteral("Column unknown");
    EXPECT_TRUE(e.Message().contains(expected)) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("NOSUCHCOLUMN"))) << e.Message().toStdString();
  }
  EXPECT_FALSE(q.Active());
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_TRUE(q.GetEOF());

  q.SQL = QStringLiteral("SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = :P_CDFILIAL");
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("NMFILIAL"))->AsString(), u"Matriz São Paulo");
}

TEST_P(Query, ColumnDeclaredButNotSelectedIsAnError) {
  TADOIBQuery q(QStringLiteral("qryBranches"), db.get());
  q.SQL = QStringLiteral("SELECT CDFILIAL FROM FILIAL");
  q.AddStringField(QStringLiteral("CDFILIAL"), 4);
  q.AddStringField(QStringLiteral("NMFILIAL"), 30);
  EXPECT_THROW(q.Open(), Exception);
  EXPECT_FALSE(q.Active());
}

TEST_P(Query, RowsAreReadOnly) {
  TADOIBQuery q(QStringLiteral("qryBranches"), db.get());
  defineBranches(q);
  q.ParamByName(QStringLiteral("P_CDFILIAL"))->SetAsString(QStringLiteral("0002"));
  q.Open();
  EXPECT_THROW(q.Query.Edit(), EDatabaseError);
  EXPECT_THROW(q.Query.Insert(), EDatabaseError);
  EXPECT_THROW(q.Query.Append(), EDatabaseError);
  EXPECT_THROW(q.Query.Delete(), EDatabaseError);
  EXPECT_EQ(q.Query.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(q.Query.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("CDFILIAL"))->AsString(), u"0002");
}

TEST_P(Query, SearchesShowTheRowsThroughADataSource) {
  TADOIBQuery q(QStringLiteral("qryAll"), db.get());
  q.SQL = QStringLiteral("SELECT CDFILIAL, NMFILIAL FROM FILIAL ORDER BY CDFILIAL");
  q.AddStringField(QStringLiteral("CDFILIAL"), 4, QStringLiteral("Código"));
  q.AddStringField(QStringLiteral("NMFILIAL"), 30, QStringLiteral("Nome"));
  TDataSource dts(QStringLiteral("dtsAll"), &q.Query);
  EXPECT_EQ(dts.State(), TDataSetState::dsInactive);
  q.Open();
  EXPECT_EQ(dts.State(), TDataSetState::dsBrowse);
  ASSERT_EQ(dts.DataSet()->RecordCount(), 5);
  EXPECT_TRUE(dts.DataSet()->Locate({QStringLiteral("CDFILIAL")}, {QStringLiteral("0004")}, true));
  EXPECT_EQ(q.FieldByName(QStringLiteral("NMFILIAL"))->AsString(), u"Filial Curitiba");
  q.Close();
  EXPECT_EQ(dts.State(), TDataSetState::dsInactive);
}

TEST_P(Query, ColumnsWithoutDeclarationComeFromTheStatement) {
  TADOIBQuery q(QStringLiteral("qryLimits"), db.get());
  q.SQL = QStringLiteral(
      "SELECT CDPRODUTO, VRLIMITEPROD FROM PRODTIPOSUPRI WHERE CDTIPOSUPRI = :P_CDTIPOSUPRI "
      "ORDER BY CDPRODUTO");
  q.ParamByName(QStringLiteral("P_CDTIPOSUPRI"))->SetAsString(QStringLiteral("002"));
  q.Open();
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.StringField(QStringLiteral("CDPRODUTO")).AsString(), u"0000000004");
  EXPECT_EQ(q.FloatField(QStringLiteral("VRLIMITEPROD")).AsFloat(), 25.75);
  EXPECT_THROW(q.FloatField(QStringLiteral("CDPRODUTO")), EDatabaseError);
  EXPECT_THROW(q.FieldByName(QStringLiteral("NOPE")), EDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(Dialects, Query, ::testing::Values(Dialect::Sqlite, Dialect::InterBase),
                         [](const auto& info) {
                           return info.param == Dialect::Sqlite ? "Sqlite" : "Firebird";
                         });

// Writes to the database: each test has a new one, with the schema and no demo data.
class QueryRerun : public ::testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    QString url;
    if (GetParam() == Dialect::Sqlite) {
      url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("rerun.db"));
    } else {
      if (rqm::dbtest::firebirdUrlOrSkip().isEmpty()) GTEST_SKIP();
      url = rqm::dbtest::createFirebirdDatabase(QStringLiteral("rerun"));
    }
    db = std::make_unique<dtmDBGeral>(url);
    rqm::schema::createSchema(*db, false);
    writer = std::make_unique<dtmDBGeral>(url);
  }

  void insertBranch(const char* code, const char* name) {
    QSqlQuery insert(writer->Database());
    ASSERT_TRUE(
        insert.prepare(QStringLiteral("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)")));
    insert.addBindValue(QString::fromLatin1(code));
    insert.addBindValue(QString::fromUtf8(name));
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
  }

  QTemporaryDir dir;
  std::unique_ptr<dtmDBGeral> db, writer;
};

TEST_P(QueryRerun, EveryOpenReadsTheDatabaseAgain) {
  TADOIBQuery q(QStringLiteral("qryBranches"), db.get());
  defineBranches(q);
  q.ParamByName(QStringLiteral("p_cdfilial"))->SetAsString(QStringLiteral("0006"));
  q.Open();
  EXPECT_TRUE(q.IsEmpty());

  insertBranch("0006", "Filial Salvador");
  q.Open();  // without Close: runs again
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.FieldByName(QStringLiteral("NMFILIAL"))->AsString(), u"Filial Salvador");

  insertBranch("0007", "Filial Manaus");
  q.Close();
  q.ParamByName(QStringLiteral("P_CDFILIAL"))->SetAsString(QStringLiteral("0007"));
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("NMFILIAL"))->AsString(), u"Filial Manaus");
}

INSTANTIATE_TEST_SUITE_P(Dialects, QueryRerun,
                         ::testing::Values(Dialect::Sqlite, Dialect::InterBase),
                         [](const auto& info) {
                           return info.param == Dialect::Sqlite ? "Sqlite" : "Firebird";
                         });

class QuerySqlite : public ::testing::Test {
 protected:
  std::unique_ptr<dtmDBGeral> db = rqm::dbtest::openDemoDatabase(Dialect::Sqlite);
};

TEST_F(QuerySqlite, ErrorWhileFetchingLeavesNoRowsBehind) {
  TADOIBQuery q(QStringLiteral("qryBad"), db.get());
  // The third branch fails the conversion after two rows have been fetched.
  q.SQL = QStringLiteral(
      "SELECT TO_NUMBER(CASE WHEN CDFILIAL = '0003' THEN 'x' ELSE CDFILIAL END) AS N "
      "FROM FILIAL ORDER BY CDFILIAL");
  q.AddFloatField(QStringLiteral("N"));
  try {
    q.Open();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("TO_NUMBER: invalid number")))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(QuerySqlite, ParametersAreFoundByNameInAnyText) {
  TADOIBQuery q(QStringLiteral("qry"), db.get());
  q.SQL = QStringLiteral("SELECT CDFILIAL FROM FILIAL WHERE CDFILIAL = NVL(:P_A, CDFILIAL)");
  q.SQL_IB = QStringLiteral(
      "SELECT CDFILIAL FROM FILIAL, PARAM(:P_B) X WHERE CDFILIAL = NVLSTR(X.PARAM, CDFILIAL)");
  EXPECT_EQ(q.ParamByName(QStringLiteral("p_a")), q.ParamByName(QStringLiteral("P_A")));
  EXPECT_NE(q.ParamByName(QStringLiteral("P_B")), nullptr);
  EXPECT_THROW(q.ParamByName(QStringLiteral("P_C")), Exception);
  // ':' inside a literal is no parameter
  q.SQL = QStringLiteral("SELECT ':P_LITERAL' AS X FROM FILIAL");
  EXPECT_THROW(q.ParamByName(QStringLiteral("P_LITERAL")), Exception);
}

TEST_F(QuerySqlite, QueriesWithoutConnectionUseTheSharedOne) {
  dtmDBGeral::CloseShared();
  TADOIBQuery q(QStringLiteral("qryShared"));
  q.SQL = QStringLiteral("SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL");
  q.AddStringField(QStringLiteral("CDFILIAL"), 4);
  EXPECT_THROW(q.Open(), Exception);

  dtmDBGeral::OpenShared(db->Url().display());
  q.Open();
  EXPECT_EQ(q.RecordCount(), 5);
  dtmDBGeral::CloseShared();  // while the query keeps its statement prepared
  EXPECT_FALSE(q.Active());
  EXPECT_THROW(q.Open(), Exception);
  dtmDBGeral::OpenShared(db->Url().display());
  q.Open();
  EXPECT_EQ(q.RecordCount(), 5);
  dtmDBGeral::CloseShared();
}

TEST_F(QuerySqlite, ClosingItsConnectionClosesTheQuery) {
  auto own = std::make_unique<dtmDBGeral>(db->Url().display());
  TADOIBQuery opened(QStringLiteral("qryOpened"), own.get());
  opened.SQL = QStringLiteral("SELECT CDFILIAL FROM FILIAL");
  opened.Open();
  TADOIBQuery neverOpened(QStringLiteral("qryNeverOpened"), own.get());
  neverOpened.SQL = opened.SQL;
  own.reset();
  EXPECT_FALSE(opened.Active());
  for (TADOIBQuery* q : {&opened, &neverOpened}) {
    try {
      q->Open();
      FAIL() << "opened without a connection";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("connection was closed")));
    }
  }
  opened.SetDatabase(db.get());
  opened.Open();
  EXPECT_EQ(opened.RecordCount(), 5);
}

}  // namespace
