#include "tests/db/TestDatabases.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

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

QString createFirebirdDatabase(const QString& baseName) {
  const QString dir = qEnvironmentVariable("RQM_FIREBIRD_DIR");
  if (dir.isEmpty()) throw Exception(QStringLiteral("RQM_FIREBIRD_DIR is not set."));
  static int counter = 0;
  const QString file = QDir(dir).filePath(QStringLiteral("%1-%2-%3.fdb")
                                              .arg(baseName)
                                              .arg(QCoreApplication::applicationPid())
                                              .arg(++counter));
  QProcess isql;
  isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
  if (!isql.waitForStarted()) throw Exception(QStringLiteral("isql-fb cannot be started."));
  isql.write(QStringLiteral("CREATE DATABASE 'localhost:%1' DEFAULT CHARACTER SET UTF8;\n")
                 .arg(file)
                 .toUtf8());
  isql.closeWriteChannel();
  isql.waitForFinished(30000);
  if (isql.exitCode() != 0)
    throw Exception(QStringLiteral("isql-fb could not create %1: %2")
                        .arg(file, QString::fromUtf8(isql.readAllStandardError())));
  const auto base = db::DatabaseUrl::parse(qEnvironmentVariable("RQM_FIREBIRD_URL"));
  return QStringLiteral("interbase://%1@%2:%3/%4")
      .arg(base.user, base.host)
      .arg(base.port)
      .arg(file);
}

std::unique_ptr<dtmDBGeral> openDemoDatabase(db::Dialect dialect) {
  if (dialect == db::Dialect::Sqlite) {
    static QTemporaryDir dir;
    static int counter = 0;
    const QString path = dir.filePath(QStringLiteral("demo-%1.db").arg(++counter));
    auto db = std::make_unique<dtmDBGeral>(QStringLiteral("sqlite:") + path);
    db->CreateSchema(true);
    return db;
  }
  const QString url = firebirdUrlOrSkip();
  if (url.isEmpty()) return nullptr;
  // Test processes run in parallel; the first one loads the schema and the demo data.
  const QByteArray key = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
  QLockFile lock(QDir::temp().filePath(QStringLiteral("rqm-firebird-%1.lock").arg(key)));
  lock.setStaleLockTime(0);
  if (!lock.lock()) throw Exception(QStringLiteral("Cannot lock the Firebird test database."));
  auto db = std::make_unique<dtmDBGeral>(url);
  if (!db->HasSchema()) db->CreateSchema(true);
  return db;
}

}  // namespace rqm::dbtest
