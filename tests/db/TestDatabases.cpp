#include "tests/db/TestDatabases.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "db/Schema.h"
#include "host/data/Exceptions.h"

namespace rqm::dbtest {

QString firebirdUrlOrSkip() {
  const QString url = qEnvironmentVariable("RQM_FIREBIRD_URL");
  if (!url.isEmpty()) return url;
  if (qEnvironmentVariable("CI") == u"true") {
    ADD_FAILURE() << "CI=true but no Firebird test server is configured (RQM_FIREBIRD_URL); "
                     "scripts/test.sh starts one with scripts/firebird.sh";
  } else {
    // Recorded as a skip; the caller returns on the empty result.
    [] {
      GTEST_SKIP() << "no Firebird test server configured: run the tests through scripts/test.sh "
                      "with RQM_WITH_FIREBIRD=1, or source scripts/firebird.sh and call "
                      "firebird_start";
    }();
  }
  return {};
}

namespace {

// A new, empty UTF8 database file on the Firebird test server, through isql-fb.
void createFirebirdFile(const QString& file) {
  QProcess isql;
  isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
  if (!isql.waitForStarted()) throw Exception(QStringLiteral("isql-fb cannot be started."));
  isql.write(QStringLiteral("CREATE DATABASE 'localhost:%1' DEFAULT CHARACTER SET UTF8;\n")
                 .arg(file)
                 .toUtf8());
  isql.closeWriteChannel();
  isql.waitForFinished(30000);
  if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
    throw Exception(QStringLiteral("isql-fb could not create %1: %2")
                        .arg(file, QString::fromUtf8(isql.readAllStandardError())));
}

QString firebirdDir() {
  const QString dir = qEnvironmentVariable("RQM_FIREBIRD_DIR");
  if (dir.isEmpty()) throw Exception(QStringLiteral("RQM_FIREBIRD_DIR is not set."));
  return dir;
}

// The URL of a database file on the same server as RQM_FIREBIRD_URL.
QString firebirdUrlOf(const QString& file) {
  const auto base = db::DatabaseUrl::parse(qEnvironmentVariable("RQM_FIREBIRD_URL"));
  QString url = QStringLiteral("interbase://");
  if (!base.user.isEmpty()) url += base.user + u'@';
  url += base.host;
  if (base.port) url += u':' + QString::number(base.port);
  return url + u'/' + file;
}

}  // namespace

QString createFirebirdDatabase(const QString& baseName) {
  static int counter = 0;
  const QString file = QDir(firebirdDir())
                           .filePath(QStringLiteral("%1-%2-%3.fdb")
                                         .arg(baseName)
                                         .arg(QCoreApplication::applicationPid())
                                         .arg(++counter));
  createFirebirdFile(file);
  return firebirdUrlOf(file);
}

namespace {

// The demo data go in one transaction after the schema, and SEQSOLISUPRI, the schema's last
// table, gets rows from them: once it has rows, everything is there.
bool hasDemoData(dtmDBGeral& db) {
  if (!schema::hasSchema(db)) return false;
  QSqlQuery query(db.Database());
  return query.exec(QStringLiteral("SELECT COUNT(*) FROM SEQSOLISUPRI")) && query.next() &&
         query.value(0).toInt() > 0;
}

}  // namespace

std::unique_ptr<dtmDBGeral> openDemoDatabase(db::Dialect dialect) {
  if (dialect == db::Dialect::Sqlite) {
    static QTemporaryDir dir;
    static int counter = 0;
    const QString path = dir.filePath(QStringLiteral("demo-%1.db").arg(++counter));
    auto db = std::make_unique<dtmDBGeral>(QStringLiteral("sqlite:") + path);
    schema::createSchema(*db, true);
    return db;
  }
  if (firebirdUrlOrSkip().isEmpty()) return nullptr;
  // The lookups read a demo database of their own: other tests write into RQM_FIREBIRD_URL's.
  const QString file = QDir(firebirdDir()).filePath(QStringLiteral("db-tests-demo.fdb"));
  const QString url = firebirdUrlOf(file);
  auto open = [&]() -> std::unique_ptr<dtmDBGeral> {
    try {
      return std::make_unique<dtmDBGeral>(url);
    } catch (const Exception&) {
      return nullptr;
    }
  };
  if (auto db = open(); db && hasDemoData(*db)) return db;
  // Test processes run in parallel; the first one to take the lock creates the database and
  // loads the schema and the demo data. Short waits: QLockFile's own back-off grows to seconds.
  const QByteArray key = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
  QLockFile lock(QDir::temp().filePath(QStringLiteral("rqm-firebird-%1.lock").arg(key)));
  while (!lock.tryLock(20)) {
  }
  auto db = open();
  if (!db) {
    createFirebirdFile(file);
    db = std::make_unique<dtmDBGeral>(url);
  }
  if (!hasDemoData(*db)) schema::createSchema(*db, true);
  return db;
}

}  // namespace rqm::dbtest
