// Two application servers on the tests' Firebird server behind nginx (scripts/cluster.sh):
// confirms through both are stored once each with unique numbers, also when one instance is
// killed in the middle of the load.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <thread>

#include "host/db/SqlConnection.h"
#include "support/ClusterLoad.h"

namespace rqm::testing {
namespace {

// A missing file or a line past the end gives an empty text, which toInt() turns into 0.
QString readLine(const QString& path, int line = 0) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split('\n').value(line).trimmed();
}

// True only when the script ends by itself within 90 seconds with exit code 0. The output, errors
// included, is handed over in the other cases too, so a failed start can be explained.
bool runScript(const QStringList& args, QString* output) {
  QProcess script;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("RQM_BUILD_DIR", RQM_BUILD_DIR);
  script.setProcessEnvironment(env);
  script.setProcessChannelMode(QProcess::MergedChannels);
  script.start("bash", QStringList{QStringLiteral(RQM_SOURCE_DIR) + "/scripts/cluster.sh"} + args);
  const bool finished = script.waitForFinished(90000);
  if (!finished) script.kill();
  if (output) *output = QString::fromUtf8(script.readAll());
  return finished && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

TEST(Cluster, ConfirmsThroughTwoInstancesAreStoredOnceWithUniqueNumbers) {
  if (qEnvironmentVariable("RQM_FIREBIRD_URL").isEmpty())
    GTEST_SKIP() << "needs the tests' Firebird server (RQM_WITH_FIREBIRD=1 bash scripts/test.sh)";
  if (QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/usr/bin"}).isEmpty())
    GTEST_SKIP() << "needs nginx";
  // The Firebird tests take the server one at a time; this load would crowd out the others.
  QLockFile firebirdTests(QDir::temp().filePath("rqm-firebird-tests.lock"));
  firebirdTests.setStaleLockTime(0);
  firebirdTests.lock();
  QTemporaryDir parent;
  const QString state = parent.filePath("cluster");
  QString said;
  ASSERT_TRUE(runScript({"start", "2", state}, &said)) << said.toStdString();
  // Stops the cluster on any way out of the test, failed assertions included. It is declared after
  // the temporary directory and so runs before the state files are deleted.
  struct Stop {
    QString state;
    ~Stop() { runScript({"stop", state}, nullptr); }
  } stopAtTheEnd{state};

  LoadOptions options;
  options.port = readLine(state + "/port").toInt();
  options.clients = 8;
  options.seconds = 2.5;
  options.confirmPercent = 60;
  const QString url = readLine(state + "/url");
  // A key is branch and number joined, such as 00010000000007. The inner block ends the query and
  // the handle before the connection is removed by name.
  const auto storedKeys = [&] {
    QSet<QString> keys;
    const QString name = "cluster-check";
    {
      QSqlDatabase db = db::openConnection(db::DatabaseUrl::parse(url), name);
      QSqlQuery query(db);
      EXPECT_TRUE(query.exec("SELECT CDFILISOLI, NRSOLISUPRI FROM SOLISUPRI"));
      while (query.next())
        keys.insert(query.value(0).toString() + query.value(1).toString());
    }
    db::closeConnection(name);
    return keys;
  };
  // The database is not emptied first, so the stored requests are counted as a difference.
  const QSet<QString> before = storedKeys();

  LoadResult result;
  std::thread load([&] { result = runLoad(options); });
  // The kill comes about one second into a load of 2.5, leaving the surviving instance to carry
  // the rest.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const qint64 killed = readLine(state + "/appserver.pids", 0).toLongLong();
  // A missing pid file reads as 0, and kill() with 0 would signal the test's own process group.
  ASSERT_GT(killed, 0);
  ::kill(pid_t(killed), SIGKILL);
  load.join();

  // Guards against a load too small to prove anything.
  EXPECT_GT(result.confirms, 20);
  // The clients must not notice the killed instance: no confirm may fail.
  EXPECT_EQ(result.confirmFailures, 0) << result.errors.join("\n").toStdString();
  const QSet<QString> answered(result.keys.begin(), result.keys.end());
  EXPECT_EQ(answered.size(), result.keys.size()) << "a number was given twice";
  const QSet<QString> after = storedKeys();
  // With 5 requests before and 40 confirms answered, 45 must be stored. More means one was stored
  // twice, fewer that an answered one was lost.
  EXPECT_EQ(after.size() - before.size(), result.keys.size()) << "stored twice or lost";
  for (const QString& key : answered)
    EXPECT_TRUE(after.contains(key)) << key.toStdString();
}

}  // namespace
}  // namespace rqm::testing
