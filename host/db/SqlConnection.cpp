/*
 * Opens and closes Qt SQL connections for four database dialects and runs scripts on them.
 * openConnection picks the driver, turns the DatabaseUrl into that driver's settings, opens the
 * connection under the caller's name and sets it up further for SQLite; closeConnection ends it by
 * the same name. createSchema loads scripts embedded in the program and passes them to runScript,
 * which splits them and runs the statements in order. Database errors leave as Exception, with the
 * database's own text where there is one.
 */
#include "host/db/SqlConnection.h"

#include <QDate>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>

#include "host/data/Exceptions.h"
#include "host/db/SqlScript.h"
#include "host/db/SqliteFunctions.h"

namespace rqm::db {

namespace {

// How long a statement waits for another connection's lock before SQLite reports the database as
// busy.
constexpr int kSqliteBusyTimeoutMs = 10000;

// An ODBC connection-string value, braced so that ';' or '}' inside it cannot add attributes.
QString odbcValue(const QString& value) {
  // Doubling the closing brace keeps it part of the value: a}b;c becomes {a}}b;c}.
  QString escaped = value;
  escaped.replace(u'}', QStringLiteral("}}"));
  return u'{' + escaped + u'}';
}

QString driverFor(Dialect dialect) {
  switch (dialect) {
    case Dialect::Sqlite:
      return QStringLiteral("QSQLITE");
    case Dialect::InterBase:
      return QStringLiteral("QIBASE");
    case Dialect::MsSql:
      return QStringLiteral("QODBC");
    case Dialect::Oracle:
      // The two drivers need different settings, so configure looks at the driver chosen here and
      // not at the dialect alone.
      return QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")) ? QStringLiteral("QOCI")
                                                                     : QStringLiteral("QODBC");
  }
  // Reached only for a value outside the enumeration; openConnection then finds no driver of that
  // empty name and throws.
  return {};
}

void configure(QSqlDatabase& db, const DatabaseUrl& url, const QString& password) {
  switch (url.dialect) {
    case Dialect::Sqlite:
      db.setDatabaseName(url.path);
      db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyTimeoutMs));
      return;
    case Dialect::InterBase: {
      // Firebird's own form "host/port:path"; the character set keeps texts as Unicode.
      QString name = url.host;
      if (url.port) name += u'/' + QString::number(url.port);
      db.setDatabaseName(name + u':' + url.path);
      db.setUserName(url.user);
      db.setPassword(password);
      // The Firebird statement code sends and decodes text as UTF-8, so the attachment's character
      // set must agree with it.
      db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
      return;
    }
    case Dialect::MsSql: {
      // A plain name is a configured DSN; a host name, an address or a port selects FreeTDS.
      QString connection;
      // "erp" without a port is a DSN; "erp.local", "localhost" or "erp" with port 1444 goes
      // through FreeTDS, on port 1433 when none is given.
      const bool isDsn = !url.port && !url.host.contains(u'.') && url.host != u"localhost";
      if (isDsn)
        connection = QStringLiteral("DSN=%1;").arg(odbcValue(url.host));
      else
        connection = QStringLiteral(
                         "DRIVER={FreeTDS};SERVER=%1;PORT=%2;TDS_Version=7.4;ClientCharset=UTF-8;")
                         .arg(odbcValue(url.host))
                         .arg(url.port ? url.port : 1433);
      connection += QStringLiteral("DATABASE=%1;").arg(odbcValue(url.path));
      if (!url.user.isEmpty()) connection += QStringLiteral("UID=%1;").arg(odbcValue(url.user));
      if (!password.isEmpty()) connection += QStringLiteral("PWD=%1;").arg(odbcValue(password));
      db.setDatabaseName(connection);
      return;
    }
    case Dialect::Oracle:
      if (db.driverName() == u"QOCI") {
        db.setHostName(url.host);
        if (url.port) db.setPort(url.port);
        db.setDatabaseName(url.path);
        db.setUserName(url.user);
        db.setPassword(password);
      } else {
        // Host ora1, port 0 and path XE give DBQ={ora1:1521/XE}.
        QString connection = QStringLiteral("DRIVER={Oracle};DBQ=%1;")
                                 .arg(odbcValue(QStringLiteral("%1:%2/%3")
                                                    .arg(url.host)
                                                    .arg(url.port ? url.port : 1521)
                                                    .arg(url.path)));
        if (!url.user.isEmpty()) connection += QStringLiteral("UID=%1;").arg(odbcValue(url.user));
        if (!password.isEmpty()) connection += QStringLiteral("PWD=%1;").arg(odbcValue(password));
        db.setDatabaseName(connection);
      }
      return;
  }
}

void execOrThrow(QSqlQuery& query, const QString& statement) {
  if (!query.exec(statement))
    throw Exception(
        QStringLiteral("%1\nin: %2").arg(databaseMessage(query.lastError()), statement));
}

void prepareSqlite(QSqlDatabase& db, const DatabaseUrl& url) {
  registerSqliteFunctions(db);
  QSqlQuery query(db);
  // SQLite keeps this setting per connection, so it has to be made on each one that is opened.
  execOrThrow(query, QStringLiteral("PRAGMA foreign_keys = ON"));
  // A database in memory has no file to log or map, so these settings are left out for it.
  if (url.path != u":memory:" && !url.path.startsWith(u"file::memory:")) {
    execOrThrow(query, QStringLiteral("PRAGMA journal_mode = WAL"));
    execOrThrow(query, QStringLiteral("PRAGMA synchronous = NORMAL"));
    // A log that grew under load is cut back to this size once a checkpoint has emptied it.
    execOrThrow(query, QStringLiteral("PRAGMA journal_size_limit = 16777216"));
    // The full lists read rows in index order all over the file: map it instead of reading it
    // page by page through a small cache.
    execOrThrow(query, QStringLiteral("PRAGMA mmap_size = 268435456"));
    // A negative size counts in KiB: 32768 KiB are 32 MiB.
    execOrThrow(query, QStringLiteral("PRAGMA cache_size = -32768"));
  }
}

}  // namespace

QString databaseMessage(const QSqlError& error) {
  const QString text = error.databaseText().trimmed();
  return text.isEmpty() ? error.text().trimmed() : text;
}

QSqlDatabase openConnection(const DatabaseUrl& url, const QString& connectionName) {
  const QString driver = driverFor(url.dialect);
  if (!QSqlDatabase::isDriverAvailable(driver))
    throw Exception(QStringLiteral("The database driver %1 for %2 is not installed.")
                        .arg(driver, url.display()));
  const QString password = url.dialect == Dialect::Sqlite ? QString() : databasePassword();
  // Kept outside the block below, because db must be destroyed before removeDatabase is called;
  // the message has to outlive it.
  QString failure;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
    configure(db, url, password);
    if (db.open()) {
      try {
        if (url.dialect == Dialect::Sqlite) prepareSqlite(db, url);
        return db;
      } catch (const Exception& e) {
        failure = e.Message();
      }
    } else {
      failure = databaseMessage(db.lastError());
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connectionName);
  throw Exception(QStringLiteral("Cannot open the database %1: %2").arg(url.display(), failure));
}

void closeConnection(const QString& connectionName) {
  // An unknown name is no error, so this may follow a failed open.
  if (!QSqlDatabase::contains(connectionName)) return;
  {
    // The false keeps Qt from opening a closed connection just to have it closed again.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(connectionName);
}

QString embeddedScript(const QString& relativePath) {
  QFile file(QStringLiteral(":/rqm/db/") + relativePath);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("The script db/%1 is not part of this build.").arg(relativePath));
  return QString::fromUtf8(file.readAll());
}

void runScript(QSqlDatabase& db, const QString& script, Dialect dialect, bool oneTransaction) {
  const QStringList statements = splitSqlScript(script);
  // Read once, so a script that runs over midnight uses one date throughout.
  const QDate today = QDate::currentDate();
  if (oneTransaction && !db.transaction()) throw Exception(databaseMessage(db.lastError()));
  try {
    QSqlQuery query(db);
    for (const QString& statement : statements) {
      execOrThrow(query, resolveDateEscapes(statement, dialect, today));
      // Ends the statement's result, so that it does not stay active into the next statement or
      // the commit.
      query.finish();
    }
  } catch (...) {
    // Without oneTransaction there is nothing to roll back here, and statements that ran before
    // the failure are not undone.
    if (oneTransaction) db.rollback();
    throw;
  }
  if (oneTransaction && !db.commit()) {
    // Read before the rollback, which may replace the driver's last error.
    const QString message = databaseMessage(db.lastError());
    db.rollback();
    throw Exception(message);
  }
}

void createSchema(QSqlDatabase& db, Dialect dialect, bool withDemoData) {
  // Firebird makes new tables usable only once their definition is committed, so its schema
  // runs statement by statement; the other dialects take it in one transaction.
  const bool schemaInOneTransaction = dialect != Dialect::InterBase;
  runScript(db, embeddedScript(dialectName(dialect) + QStringLiteral("/schema.sql")), dialect,
            schemaInOneTransaction);
  // Runs in a transaction of its own after the schema, so a failure here leaves the schema in
  // place without the demo data.
  if (withDemoData) runScript(db, embeddedScript(QStringLiteral("demo/demo.sql")), dialect, true);
}

bool hasSchema(QSqlDatabase& db) {
  const QStringList tables = db.tables(QSql::Tables);
  auto has = [&](const char* name) {
    return tables.contains(QLatin1String(name), Qt::CaseInsensitive);
  };
  // Looks for three tables by name, in upper or lower case; their columns are not checked.
  return has("FILIAL") && has("SOLISUPRI") && has("PARGERALRQM");
}

}  // namespace rqm::db
