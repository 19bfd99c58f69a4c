// The module's table definition against each dialect's schema script, statement by statement,
// and against the tables a script actually makes.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlRecord>

#include "db/Schema.h"
#include "db/Tables.h"
#include "host/data/Exceptions.h"
#include "tests/db/TestDatabases.h"
#include "tests/db/TestPrinters.h"

using rqm::db::Dialect;

namespace {

// Whitespace in one form, so that line breaks and indentation do not count.
QString normalized(QString statement) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  return statement.replace(space, QStringLiteral(" ")).trimmed();
}

// The table and index statements of a schema script, comments left out. Firebird's procedure
// and function, behind SET TERM, are not tables and stay out.
QStringList scriptStatements(Dialect dialect) {
  QString script =
      rqm::schema::script(rqm::db::dialectName(dialect) + QStringLiteral("/schema.sql"));
  const qsizetype terminatorChange = script.indexOf(QStringLiteral("SET TERM"));
  if (terminatorChange >= 0) script.truncate(terminatorChange);
  static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
  script.remove(comment);
  QStringList statements;
  for (const QString& statement : script.split(QLatin1Char(';')))
    if (!statement.trimmed().isEmpty()) statements.append(normalized(statement));
  return statements;
}

QStringList definitionStatements(Dialect dialect) {
  QStringList statements;
  for (const rqm::schema::Table& table : rqm::schema::tables())
    for (const QString& statement : rqm::schema::createStatements(table, dialect))
      statements.append(normalized(statement));
  return statements;
}

class TableDefinition : public ::testing::TestWithParam<Dialect> {};

TEST_P(TableDefinition, IsWhatTheDialectsSchemaScriptCreates) {
  const QStringList script = scriptStatements(GetParam());
  const QStringList definition = definitionStatements(GetParam());
  for (qsizetype i = 0; i < std::max(script.size(), definition.size()); ++i)
    EXPECT_EQ(script.value(i), definition.value(i)) << "statement " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Dialects, TableDefinition,
                         ::testing::Values(Dialect::Sqlite, Dialect::InterBase, Dialect::MsSql,
                                           Dialect::Oracle),
                         ::testing::PrintToStringParamName());

TEST(TableDefinition, ServerTablesHaveTheirKeysAndWidths) {
  const rqm::schema::Table& requests = rqm::schema::table(QStringLiteral("SOLISUPRI"));
  EXPECT_EQ(requests.primaryKey, QStringList({"CDFILISOLI", "NRSOLISUPRI"}));
  EXPECT_EQ(requests.columns.size(), 30);
  EXPECT_EQ(requests.column(QStringLiteral("DSOBSSOLISUP")).width, 2000);
  const rqm::schema::Table& items = rqm::schema::table(QStringLiteral("ITEMSOLISUPRI"));
  EXPECT_EQ(items.primaryKey, QStringList({"CDFILISOLI", "NRSOLISUPRI", "CDPRODSOLISUP"}));
  ASSERT_EQ(items.foreignKeys.size(), 1);
  EXPECT_TRUE(items.foreignKeys.first().cascadeDelete);
  EXPECT_THROW(rqm::schema::table(QStringLiteral("NOSUCHTABLE")), Exception);
  EXPECT_THROW(requests.column(QStringLiteral("NOSUCHCOLUMN")), Exception);
}

class CreatedTables : public ::testing::TestWithParam<Dialect> {};

// The database made from the script holds each defined table with its columns in order.
TEST_P(CreatedTables, HoldTheDefinedColumns) {
  std::unique_ptr<dtmDBGeral> db = rqm::dbtest::openDemoDatabase(GetParam());
  if (!db) return;
  QSqlDatabase connection = db->Database();
  for (const rqm::schema::Table& table : rqm::schema::tables()) {
    const QSqlRecord record = connection.record(table.name);
    QStringList stored, defined;
    for (int i = 0; i < record.count(); ++i)
      stored.append(record.fieldName(i).toUpper());
    for (const rqm::schema::Column& column : table.columns)
      defined.append(column.name);
    EXPECT_EQ(stored, defined) << table.name.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Dialects, CreatedTables,
                         ::testing::Values(Dialect::Sqlite, Dialect::InterBase),
                         ::testing::PrintToStringParamName());

}  // namespace
