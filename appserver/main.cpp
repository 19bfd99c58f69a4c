// rqm-appserver: runs the application server until SIGINT or SIGTERM.
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>

#include <csignal>
#include <cstdio>

#include "appserver/AppServer.h"
#include "appserver/ServerCommandLine.h"
#include "appserver/access/Passwords.h"
#include "appserver/rpc/Refusal.h"
#include "appserver/service/ServiceManager.h"
#include "appserver/service/Watchdog.h"
#include "db/Schema.h"
#include "host/data/Exceptions.h"
#include "host/db/SqlConnection.h"

namespace {

// Each level keeps the more severe ones: "info" gives debug=false, info=true, warning=true, and
// "error" turns all three off, which leaves critical messages. A word that is none of the known
// ones acts as "warning". The rules replace those set before, so reload can call this again.
void setLogLevel(const QString& level) {
  QString rules =
      QStringLiteral("rqm.*.debug=%1\nrqm.*.info=%2\nrqm.*.warning=%3\n")
          .arg(level == QLatin1String("debug") ? "true" : "false")
          .arg(level == QLatin1String("debug") || level == QLatin1String("info") ? "true" : "false")
          .arg(level != QLatin1String("error") ? "true" : "false");
  QLoggingCategory::setFilterRules(rules);
}

// Leaves a database that already has tables as it is, whatever createSchema and demoData say; one
// without tables gets them or, without createSchema, ends the start with an Exception. A SQLite
// file's directory is made first, since SQLite creates the file but not its directory.
void prepareDatabase(const rqm::appserver::CommandLine& line) {
  const rqm::db::DatabaseUrl url = rqm::db::DatabaseUrl::parse(line.options.databaseUrl);
  if (url.dialect == rqm::db::Dialect::Sqlite && url.path != QLatin1String(":memory:"))
    QDir().mkpath(QFileInfo(url.path).absolutePath());
  const QString name = QStringLiteral("rqm-appserver-setup");
  {
    // The handle lives in this inner block: Qt wants every copy of it gone before removeDatabase
    // takes the connection away.
    QSqlDatabase db = rqm::db::openConnection(url, name);
    if (!rqm::schema::hasSchema(db)) {
      if (!line.createSchema)
        throw Exception(QStringLiteral("The database %1 has no tables; start with --create-schema "
                                       "or --demo to create them.")
                            .arg(url.display()));
      rqm::schema::createSchema(db, url.dialect, line.demoData);
      fprintf(stderr, "created the tables%s in %s\n", line.demoData ? " and the demo data" : "",
              qPrintable(url.display()));
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

// set-password: the password never travels on the command line.
int setPassword(const rqm::appserver::CommandLine& line) {
  QString password;
  if (!line.passwordFile.isEmpty()) {
    password = rqm::appserver::readPasswordFile(line.passwordFile);
  } else {
    // The prompt is for a terminal only; a piped password gets none.
    if (isatty(fileno(stdin)))
      fprintf(stderr, "New password for %s: ", qPrintable(line.setPasswordOf));
    char buffer[1100];
    if (!fgets(buffer, sizeof buffer, stdin))
      throw Exception(QStringLiteral("No password on standard input."));
    password = QString::fromUtf8(buffer);
    // fgets keeps the line ending, so "abc\r\n" becomes "abc" here; spaces are part of the
    // password.
    while (password.endsWith(u'\n') || password.endsWith(u'\r'))
      password.chop(1);
  }
  const rqm::db::DatabaseUrl url = rqm::db::DatabaseUrl::parse(line.options.databaseUrl);
  const QString name = QStringLiteral("rqm-appserver-password");
  {
    QSqlDatabase db = rqm::db::openConnection(url, name);
    rqm::appserver::Sql sql(db, url.dialect);
    // Hands the refusal's text on as an Exception, the type that main prints before it returns 2.
    try {
      rqm::appserver::passwords::store(sql, line.setPasswordOf, password,
                                       line.options.access.passwordCost,
                                       QDateTime::currentSecsSinceEpoch());
    } catch (const rqm::appserver::Refusal& refusal) {
      throw Exception(refusal.Message());
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  fprintf(stderr, "password of %s set; the operator's sessions have ended\n",
          qPrintable(line.setPasswordOf));
  return 0;
}

// SIGHUP: the configuration is read again; the log level applies at once, everything else
// (listen address, database, mail, tokens) only when the service restarts.
void reload(const QStringList& arguments) {
  // The service manager is told of the reload's start and end. READY=1 follows a failure too:
  // parsing throws before setLogLevel, so the server goes on with the level it had.
  rqm::appserver::service::notify("RELOADING=1");
  try {
    const rqm::appserver::CommandLine line = rqm::appserver::parseCommandLine(arguments);
    setLogLevel(line.logLevel);
    fprintf(stderr,
            "rqm-appserver: configuration read again; log level %s; other changes take effect "
            "when the service restarts\n",
            qPrintable(line.logLevel));
  } catch (const Exception& e) {
    fprintf(stderr, "rqm-appserver: configuration not reloaded: %s\n", qPrintable(e.Message()));
  }
  rqm::appserver::service::notify("READY=1");
}

}  // namespace

int main(int argc, char** argv) {
  // Long answers are single large buffers: keep them mapped on their own, so that each goes back
  // to the system when sent instead of raising the heap's threshold and staying in the process.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  // Setting that threshold fixes the trim threshold at 128 KiB: every free at the top of a
  // thread's heap beyond it was given back with madvise, whose TLB flush interrupts every core
  // running one of the server's threads. SQLite frees each confirm's savepoint journal so, under
  // the writer's lock: 16 % of the lock's time at 8 clients. Up to 4 MiB of a heap's free top
  // now stays in the process.
  mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("rqm-appserver"));
  QCoreApplication::setApplicationVersion(QStringLiteral(RQM_VERSION));
  try {
    const rqm::appserver::CommandLine line = rqm::appserver::parseCommandLine(app.arguments());
    if (line.helpShown) return 0;
    setLogLevel(line.logLevel);
    prepareDatabase(line);
    if (!line.setPasswordOf.isEmpty()) return setPassword(line);

    // Every thread started from here on inherits the blocked signals; only sigwait sees them.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);

    rqm::appserver::AppServer server(line.options);
    server.start();
    fprintf(stderr, "rqm-appserver listening on %s:%d\n", qPrintable(line.options.listenAddress),
            server.port());
    rqm::appserver::service::notify(QByteArrayLiteral("READY=1\nSTATUS=listening on ") +
                                    line.options.listenAddress.toUtf8() + ':' +
                                    QByteArray::number(server.port()));
    auto watchdog = rqm::appserver::service::Watchdog::fromEnvironment(line.options.listenAddress,
                                                                       server.port());
    int received = 0;
    for (;;) {
      sigwait(&handled, &received);
      if (received != SIGHUP) break;
      reload(app.arguments());
    }
    watchdog.reset();
    rqm::appserver::service::notify("STOPPING=1");
    fprintf(stderr, "rqm-appserver stopping (signal %d)\n", received);
    server.stop();
    return 0;
  } catch (const Exception& e) {
    fprintf(stderr, "rqm-appserver: %s\n", qPrintable(e.Message()));
    return 2;
  }
}
