// The database setting, the script splitter, the demo dates and the statement parameters.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "host/data/Exceptions.h"
#include "host/db/DatabaseUrl.h"
#include "host/db/SqlScript.h"
#include "host/db/StatementParameters.h"
#include "tests/db/TestPrinters.h"

using rqm::db::DatabaseUrl;
using rqm::db::Dialect;

namespace {

TEST(DatabaseUrl, ParsesEveryForm) {
  struct Case {
    const char* url;
    Dialect dialect;
    const char* path;
    const char* host;
    int port;
    const char* user;
    const char* display;
  };
  const Case cases[] = {
      {"sqlite:/var/lib/rqm/host.db", Dialect::Sqlite, "/var/lib/rqm/host.db", "", 0, "",
       "sqlite:/var/lib/rqm/host.db"},
      {"sqlite::memory:", Dialect::Sqlite, ":memory:", "", 0, "", "sqlite::memory:"},
      {"SQLite:///tmp/a.db", Dialect::Sqlite, "/tmp/a.db", "", 0, "", "sqlite:/tmp/a.db"},
      {"interbase://SYSDBA@127.0.0.1:3050//srv/rqm.fdb", Dialect::InterBase, "/srv/rqm.fdb",
       "127.0.0.1", 3050, "SYSDBA", "interbase://SYSDBA@127.0.0.1:3050//srv/rqm.fdb"},
      {"interbase://127.0.0.1//srv/rqm.fdb", Dialect::InterBase, "/srv/rqm.fdb", "127.0.0.1", 0, "",
       "interbase://127.0.0.1//srv/rqm.fdb"},
      {"mssql://rqm@HOSTDSN/rqm", Dialect::MsSql, "rqm", "HOSTDSN", 0, "rqm",
       "mssql://rqm@HOSTDSN/rqm"},
      {"oracle://rqm@db.example.com:1521/ORCL", Dialect::Oracle, "ORCL", "db.example.com", 1521,
       "rqm", "oracle://rqm@db.example.com:1521/ORCL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const DatabaseUrl url = DatabaseUrl::parse(QString::fromLatin1(c.url));
    EXPECT_EQ(url.dialect, c.dialect);
    EXPECT_EQ(url.path, QString::fromLatin1(c.path));
    EXPECT_EQ(url.host, QString::fromLatin1(c.host));
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.user, QString::fromLatin1(c.user));
    EXPECT_EQ(url.display(), QString::fromLatin1(c.display));
  }
}

TEST(DatabaseUrl, RefusesMalformedSettingsWithTheReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "must start with"},
      {"/tmp/a.db", "must start with"},
      {"postgres://u@h/db", "unknown dialect"},
      {"sqlite:", "file is missing"},
      {"interbase:127.0.0.1/x", "must follow"},
      {"interbase://127.0.0.1", "database after the server is missing"},
      {"interbase://127.0.0.1:99999//x.fdb", "port"},
      {"interbase://127.0.0.1:port//x.fdb", "port"},
      {"interbase://127.0.0.1/relative.fdb", "absolute path"},
      {"interbase://SYSDBA:secret@127.0.0.1//x.fdb", "password may not be written"},
      {"mssql://@host/db", "user name"},
      {"oracle:///ORCL", "server is missing"},
  };
  for (const auto& [url, reason] : cases) {
    SCOPED_TRACE(url);
    try {
      DatabaseUrl::parse(QString::fromLatin1(url));
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(reason))) << e.Message().toStdString();
      EXPECT_FALSE(e.Message().contains(u"secret")) << "the message repeats the password";
    }
  }
}

class DatabasePassword : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPassword = qgetenv("RQM_DB_PASSWORD");
    savedFile = qgetenv("RQM_DB_PASSWORD_FILE");
    qunsetenv("RQM_DB_PASSWORD");
    qunsetenv("RQM_DB_PASSWORD_FILE");
  }
  void TearDown() override {
    qputenv("RQM_DB_PASSWORD", savedPassword);
    qputenv("RQM_DB_PASSWORD_FILE", savedFile);
    if (savedPassword.isEmpty()) qunsetenv("RQM_DB_PASSWORD");
    if (savedFile.isEmpty()) qunsetenv("RQM_DB_PASSWORD_FILE");
  }
  QString writeFile(QFileDevice::Permissions permissions) {
    const QString name = dir.filePath(QStringLiteral("password"));
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("s3cret;}\n");
    file.close();
    file.setPermissions(permissions);
    return name;
  }
  QByteArray savedPassword, savedFile;
  QTemporaryDir dir;
};

TEST_F(DatabasePassword, ComesFromTheEnvironmentOrAnOwnerOnlyFile) {
  EXPECT_EQ(rqm::db::databasePassword(), QString());
  const QString file = writeFile(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  qputenv("RQM_DB_PASSWORD_FILE", file.toUtf8());
  EXPECT_EQ(rqm::db::databasePassword(), u"s3cret;}");
  qputenv("RQM_DB_PASSWORD", "direct");
  EXPECT_EQ(rqm::db::databasePassword(), u"direct");
}

TEST_F(DatabasePassword, RefusesAFileOthersMayRead) {
  const QString file =
      writeFile(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  qputenv("RQM_DB_PASSWORD_FILE", file.toUtf8());
  EXPECT_THROW(rqm::db::databasePassword(), Exception);
  qputenv("RQM_DB_PASSWORD_FILE", dir.filePath(QStringLiteral("missing")).toUtf8());
  EXPECT_THROW(rqm::db::databasePassword(), Exception);
}

TEST(SqlScript, SplitsStatementsAsIsqlDoes) {
  struct Case {
    const char* script;
    QStringList statements;
  };
  const Case cases[] = {
      {"CREATE TABLE A (X INT);\nCREATE TABLE B (Y INT);",
       {"CREATE TABLE A (X INT)", "CREATE TABLE B (Y INT)"}},
      {"-- a comment; with a semicolon\nSELECT 1;", {"SELECT 1"}},
      {"/* block; comment */ SELECT 2;", {"SELECT 2"}},
      {"INSERT INTO T VALUES ('a;b', 'it''s; fine');",
       {"INSERT INTO T VALUES ('a;b', 'it''s; fine')"}},
      {"INSERT INTO T VALUES ('--not a comment');", {"INSERT INTO T VALUES ('--not a comment')"}},
      {"SELECT 1;;\n\n;SELECT 2", {"SELECT 1", "SELECT 2"}},
      {"SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X = 1; SUSPEND; END^\nSET TERM ; ^\nSELECT 3;",
       {"CREATE PROCEDURE P AS BEGIN X = 1; SUSPEND; END", "SELECT 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    QStringList simplified;
    for (const QString& s : rqm::db::splitSqlScript(QString::fromUtf8(c.script)))
      simplified.append(s.simplified());
    EXPECT_EQ(simplified, c.statements);
  }
}

TEST(SqlScript, WritesDemoDatesInTheDialectsForm) {
  const QDate today(2026, 3, 1);
  const QString statement = QStringLiteral(
      "VALUES ({ts '2026-01-15 10:00:00'}, {ts 'today-1 08:30:00'}, {ts 'today+2 00:00:00'}, "
      "{ts 'today 12:00:00'})");
  EXPECT_EQ(rqm::db::resolveDateEscapes(statement, Dialect::Sqlite, today),
            u"VALUES ('2026-01-15T10:00:00', '2026-02-28T08:30:00', '2026-03-03T00:00:00', "
            u"'2026-03-01T12:00:00')");
  EXPECT_EQ(rqm::db::resolveDateEscapes(statement, Dialect::InterBase, today),
            u"VALUES (TIMESTAMP '2026-01-15 10:00:00', TIMESTAMP '2026-02-28 08:30:00', "
            u"TIMESTAMP '2026-03-03 00:00:00', TIMESTAMP '2026-03-01 12:00:00')");
  EXPECT_EQ(rqm::db::resolveDateEscapes(QStringLiteral("{ts 'today-31 23:59:59'}"), Dialect::MsSql,
                                        today),
            u"{ts '2026-01-29 23:59:59'}");
}

TEST(SqlScript, RefusesAMalformedDemoDate) {
  EXPECT_THROW(rqm::db::resolveDateEscapes(QStringLiteral("{ts 'yesterday 10:00:00'}"),
                                           Dialect::Sqlite, QDate(2026, 1, 1)),
               Exception);
}

TEST(StatementParameters, BecomePositionalOutsideLiteralsAndComments) {
  struct Case {
    const char* statement;
    const char* text;
    QStringList names;
  };
  const Case cases[] = {
      {"SELECT A FROM T WHERE A = NVL(:P_A, A)", "SELECT A FROM T WHERE A = NVL(?, A)", {"P_A"}},
      {"WHERE (C = :p_code OR :P_FLAG = 'T')", "WHERE (C = ? OR ? = 'T')", {"P_CODE", "P_FLAG"}},
      {"WHERE A = :X AND B = :X", "WHERE A = ? AND B = ?", {"X", "X"}},
      {"SELECT ':NOT_A_PARAM', \":NOR_THIS\" FROM T",
       "SELECT ':NOT_A_PARAM', \":NOR_THIS\" FROM T",
       {}},
      {"SELECT 'it''s :NOPE' -- :NOR_HERE\nFROM T /* :NOR_THERE */ WHERE A = :YES",
       "SELECT 'it''s :NOPE' -- :NOR_HERE\nFROM T /* :NOR_THERE */ WHERE A = ?",
       {"YES"}},
      {"SELECT CAST(A AS TIME) FROM T WHERE B = '10:30'",
       "SELECT CAST(A AS TIME) FROM T WHERE B = '10:30'",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const auto positional = rqm::db::toPositional(QString::fromUtf8(c.statement));
    EXPECT_EQ(positional.text, QString::fromUtf8(c.text));
    EXPECT_EQ(positional.names, c.names);
  }
}

}  // namespace
