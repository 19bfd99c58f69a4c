/*
 * Prepares the database behind a screen test, gives the test direct access to it and injects
 * faults into it. The constructor picks the URL, takes the shared lock for Firebird, opens a
 * connection and then either creates the schema or resets the demo data. Statements sent through
 * exec() raise the stored versions afterwards, because a running server does not see these writes
 * itself. Failures while preparing throw Exception, while those in exec() and scalar() throw
 * SupportFailure. The destructor runs the statements collected in undo_ before it closes the
 * connection.
 */
#include "support/ScreenDatabase.h"

#include <QDir>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>

#include "db/Schema.h"
#include "host/data/Exceptions.h"
#include "host/db/SqlConnection.h"
#include "support/Failure.h"
#include "support/TestServer.h"

namespace rqm::harness {

namespace {

using testing::fail;

std::string statementError(const QString& statement, const QSqlQuery& query) {
  return statement.toStdString() + ": " + db::databaseMessage(query.lastError()).toStdString();
}

// Makes an SQL string literal, doubling inner quotes: don't becomes 'don''t'. The trigger and
// exception texts need it because they are built as statement text, without bound values.
QString quoted(const QString& text) {
  QString escaped = text;
  escaped.replace(u'\'', QStringLiteral("''"));
  return u'\'' + escaped + u'\'';
}

}  // namespace

ScreenDatabaseKind screenDatabaseFromEnvironment() {
  // The comparison ignores case, so FIREBIRD chooses it too; an unset variable reads as empty and
  // gives SQLite.
  return qEnvironmentVariable("RQM_SCREEN_TESTS_DATABASE")
                     .compare(u"firebird", Qt::CaseInsensitive) == 0
             ? ScreenDatabaseKind::Firebird
             : ScreenDatabaseKind::Sqlite;
}

ScreenDatabase::ScreenDatabase(ScreenDatabaseKind kind, const QString& dir,
                               const QString& firebirdUrl) {
  // Qt's connection names are shared by the whole process, so a unique one keeps two instances
  // from replacing each other's connection.
  connectionName_ =
      QStringLiteral("screen-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  if (kind == ScreenDatabaseKind::Firebird) {
    if (firebirdUrl.isEmpty()) throw Exception(QStringLiteral("No Firebird test database."));
    // The same lock as the application server's tests: one test process at a time.
    sharedLock_ = std::make_unique<QLockFile>(QDir::temp().filePath("rqm-firebird-tests.lock"));
    // Zero means that age alone never makes the lock stale; otherwise a long test could lose it to
    // a waiting process.
    sharedLock_->setStaleLockTime(0);
    while (!sharedLock_->tryLock(20)) {
    }
    url_ = firebirdUrl;
  } else {
    url_ = QStringLiteral("sqlite:") + QDir(dir).filePath(QStringLiteral("rqm-demo.db"));
  }
  db_ = db::openConnection(db::DatabaseUrl::parse(url_), connectionName_);
  if (!schema::hasSchema(db_)) {
    schema::createSchema(db_, dialect(), true);
  } else {
    resetToDemoData();
  }
}

// The faults go first, while the connection is open, and errors are ignored here. The handle is
// then dropped, since Qt wants none left when a connection is removed. The lock is a member, so it
// is released only after this body, when the database is no longer in use.
ScreenDatabase::~ScreenDatabase() {
  for (const QString& statement : std::as_const(undo_)) {
    QSqlQuery query(db_);
    query.exec(statement);
  }
  db_ = QSqlDatabase();
  db::closeConnection(connectionName_);
}

db::Dialect ScreenDatabase::dialect() const {
  return db::DatabaseUrl::parse(url_).dialect;
}

// Empties every table the demo data fill, children first, and loads the demo data again.
void ScreenDatabase::resetToDemoData() {
  // The tables come from the script's own INSERT statements, each listed once in order of first
  // appearance. Inserts into A, B and A again give A, B, and the reversal deletes from B before A.
  // This relies on the script filling parent tables before their children.
  const QString demo = schema::script(QStringLiteral("demo/demo.sql"));
  static const QRegularExpression insertInto(QStringLiteral("INSERT INTO ([A-Z_0-9]+)"));
  QStringList tables;
  for (auto match = insertInto.globalMatch(demo); match.hasNext();) {
    const QString table = match.next().captured(1);
    if (!tables.contains(table)) tables.append(table);
  }
  std::reverse(tables.begin(), tables.end());
  if (!db_.transaction()) throw Exception(db::databaseMessage(db_.lastError()));
  for (const QString& table : std::as_const(tables)) {
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("DELETE FROM ") + table)) {
      // The message is taken before the rollback, so that it tells why the delete failed.
      const QString message = db::databaseMessage(query.lastError());
      db_.rollback();
      throw Exception(message);
    }
  }
  if (!db_.commit()) throw Exception(db::databaseMessage(db_.lastError()));
  db::runScript(db_, demo, dialect(), true);
  testing::moveStoredVersions(db_);
}

void ScreenDatabase::exec(const QString& statement, const QVariantList& values) {
  QSqlQuery query(db_);
  if (!query.prepare(statement)) fail(statementError(statement, query));
  for (int i = 0; i < values.size(); ++i)
    query.bindValue(i, values[i]);
  if (!query.exec()) fail(statementError(statement, query));
  testing::moveStoredVersions(db_);
}

QVariant ScreenDatabase::scalar(const QString& statement, const QVariantList& values) {
  QSqlQuery query(db_);
  query.prepare(statement);
  for (int i = 0; i < values.size(); ++i)
    query.bindValue(i, values[i]);
  if (!query.exec()) fail(statementError(statement, query));
  // No row gives an invalid QVariant, so a test cannot tell it by isNull() from a stored NULL.
  return query.next() ? query.value(0) : QVariant();
}

void ScreenDatabase::addRequest(const QString& branch, const QString& number,
                                const QString& situation, const QString& raiser,
                                const QString& supplier, const QString& type, const QString& day) {
  testing::insertRequest(db_, dialect(), branch, number, situation, raiser, supplier, type, day);
}

void ScreenDatabase::addItem(const QString& branch, const QString& number, const QString& product,
                             double quantity, double value) {
  testing::insertItem(db_, branch, number, product, quantity, value);
}

bool ScreenDatabase::canRenameTables() const {
  return dialect() == db::Dialect::Sqlite;
}

void ScreenDatabase::renameTable(const QString& table, const QString& newName) {
  if (!canRenameTables())
    throw Exception(QStringLiteral("Tables cannot be renamed on %1.").arg(url_));
  exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, newName));
}

void ScreenDatabase::failWritesTo(const QString& table, const QString& message) {
  // The counter gives each fault its own name, so one test can inject several, even on the same
  // table.
  const QString name = QStringLiteral("RQM_TEST_FAULT_%1").arg(++faults_);
  if (dialect() == db::Dialect::InterBase) {
    exec(QStringLiteral("CREATE EXCEPTION %1 %2").arg(name, quoted(message)));
    exec(QStringLiteral("CREATE TRIGGER %1 FOR %2 BEFORE INSERT OR UPDATE OR DELETE AS BEGIN "
                        "EXCEPTION %1; END")
             .arg(name, table));
    // Prepending puts DROP TRIGGER ahead of DROP EXCEPTION, as the trigger uses the exception and
    // must go first.
    undo_.prepend(QStringLiteral("DROP EXCEPTION ") + name);
    undo_.prepend(QStringLiteral("DROP TRIGGER ") + name);
    return;
  }
  // An SQLite trigger answers to one event, so three are made, such as RQM_TEST_FAULT_1_INSERT.
  // ABORT undoes the failing statement's own changes.
  for (const char* event : {"INSERT", "UPDATE", "DELETE"})
    exec(QStringLiteral("CREATE TRIGGER %1_%2 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, %4); END")
             .arg(name, QLatin1String(event), table, quoted(message)));
}

}  // namespace rqm::harness
