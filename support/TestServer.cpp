/*
 * Runs an application server inside the test process on a database cleared of earlier requests,
 * and stores rows or fills client data sets for tests. The constructor's order matters: database
 * and schema first, then the emptied tables, the options, the operators' passwords and last the
 * server's start. Rows written here bypass the server, so the writing helpers also raise version
 * numbers in VERSAOSOLI. Tests reach the server through connect() and unpack its answers with
 * envelope().
 */
#include "support/TestServer.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "appserver/access/Passwords.h"
#include "db/Schema.h"
#include "host/db/SqlConnection.h"
#include "support/Failure.h"

namespace rqm::testing {

namespace {

std::string statementError(const QString& statement, const QSqlQuery& query) {
  return statement.toStdString() + ": " + query.lastError().text().toStdString();
}

void execOn(QSqlDatabase& db, const QString& statement, const QVariantList& values) {
  QSqlQuery query(db);
  if (!query.prepare(statement)) fail(statementError(statement, query));
  for (int i = 0; i < values.size(); ++i)
    query.bindValue(i, values[i]);
  if (!query.exec()) fail(statementError(statement, query));
}

}  // namespace

// The server's clock stands still at this moment, so dates that depend on it come out the same on
// every run. The passwords are stored with the same time.
const QDateTime& TestServer::clock() {
  static const QDateTime now(QDate(2026, 12, 18), QTime(10, 30, 0));
  return now;
}

TestServer::TestServer(Storage storage,
                       const std::function<void(appserver::ServerOptions&)>& tune) {
  // One line per call is for operators of a real server; RQM_TEST_LOG=1 shows them.
  if (!qEnvironmentVariableIsSet("RQM_TEST_LOG"))
    QLoggingCategory::setFilterRules("rqm.appserver.info=false");
  connectionName_ = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QString firebird = qEnvironmentVariable("RQM_FIREBIRD_URL");
  // Firebird needs both the caller's consent and a configured URL; without either, the test gets
  // an SQLite file in dir_.
  const bool useFirebird = storage == Storage::FirebirdWhenConfigured && !firebird.isEmpty();
  if (useFirebird) {
    // The file name must stay the one ScreenDatabase uses, or two tests could change the shared
    // Firebird database at once. lock() waits without limit until the other holder is done.
    sharedDatabaseLock_ =
        std::make_unique<QLockFile>(QDir::temp().filePath("rqm-firebird-tests.lock"));
    sharedDatabaseLock_->setStaleLockTime(0);
    sharedDatabaseLock_->lock();
  }
  url_ = db::DatabaseUrl::parse(
      useFirebird ? firebird : QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("rqm.db")));
  db_ = db::openConnection(url_, connectionName_);
  if (!schema::hasSchema(db_)) schema::createSchema(db_, url_.dialect, true);
  // A shared database still holds what the previous test stored. Item lines go before the requests
  // they belong to. VERSAOSOLI is not emptied: exec() raises its numbers instead, so a request
  // made again under an old key does not return to an old version.
  exec(QStringLiteral("DELETE FROM ITEMSOLISUPRI"));
  exec(QStringLiteral("DELETE FROM SOLISUPRI"));
  exec(QStringLiteral("DELETE FROM SEQSOLISUPRI"));
  exec(QStringLiteral("DELETE FROM SESSAOOPER"));
  exec(QStringLiteral("DELETE FROM LIMITEUSO"));
  exec(QStringLiteral("DELETE FROM CHAVECONFIRMA"));

  options_.databaseUrl =
      useFirebird ? firebird : QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("rqm.db"));
  // Port 0 lets the system pick a free port, so servers running side by side do not collide;
  // connect() asks port() for the result.
  options_.port = 0;
  options_.mail.spoolDir = spoolDir();
  options_.workerThreads = 16;
  // Idle connections of finished clients go quickly.
  options_.keepAliveSeconds = 1;
  options_.clock = [] { return clock(); };
  // Sign-in as the server does it, at a test's pace: the cheapest Argon2id setting, and refusals
  // answered at once.
  options_.access.passwordCost = {1, 64 * 1024};
  options_.access.refusedSignInDelayMs = 0;
  // The caller's changes come after the defaults and before the passwords are stored, so a tuned
  // passwordCost applies to those too. A changed databaseUrl would not move db_, which is already
  // open.
  if (tune) tune(options_);
  {
    appserver::Sql sql(db_, url_.dialect);
    // Only these five operators get a password here, the one connect() sends: ANA's is "ana-demo".
    // Another operator needs a password stored by the test before signing in.
    for (const char* op : {"ADMIN", "ANA", "CARLOS", "JOAO", "MARIA"})
      appserver::passwords::store(sql, op, password(op), options_.access.passwordCost,
                                  clock().toSecsSinceEpoch());
  }
  server_ = std::make_unique<appserver::AppServer>(options_);
  server_->start();
}

TestServer::~TestServer() {
  // The server goes first, so that it no longer works on the database when the test's connection
  // closes. A Firebird lock is held until after this body.
  server_.reset();
  db_ = QSqlDatabase();
  db::closeConnection(connectionName_);
}

std::unique_ptr<TNetConnection> TestServer::connect(const QString& operatorCode) const {
  auto connection = std::make_unique<TNetConnection>();
  connection->ServerName = QStringLiteral("Rqm00500.rdmSoliSupri");
  connection->Port = port();
  connection->Operator = operatorCode;
  connection->Password = password(operatorCode);
  // Read from options_ after tuning, so a token set by the test reaches both server and client.
  connection->Token = options_.token;
  connection->ReadTimeout = 20000;
  return connection;
}

QString TestServer::password(const QString& operatorCode) {
  return operatorCode.toLower() + QStringLiteral("-demo");
}

QSqlDatabase& TestServer::db() {
  return db_;
}

void TestServer::exec(const QString& statement, const QVariantList& values) {
  execOn(db_, statement, values);
  // Which requests the statement touched is not known, so the versions of all of them move.
  moveStoredVersions(db_);
}

void moveStoredVersions(QSqlDatabase& db) {
  // A database no server has started on yet has no versions, and no server kept anything.
  if (!db.tables().contains(QStringLiteral("VERSAOSOLI"), Qt::CaseInsensitive)) return;
  execOn(db, QStringLiteral("UPDATE VERSAOSOLI SET NRVERSAO = NRVERSAO + 1"), {});
}

// Raises the version of one request, or gives it a first one when it has no row yet. Unlike
// moveStoredVersions(), it needs the VERSAOSOLI table to exist and fails the test otherwise.
void moveStoredVersion(QSqlDatabase& db, const QString& branch, const QString& number) {
  QSqlQuery moved(db);
  moved.prepare(QStringLiteral(
      "UPDATE VERSAOSOLI SET NRVERSAO = NRVERSAO + 1 WHERE CDFILISOLI = ? AND NRSOLISUPRI = ?"));
  moved.addBindValue(branch);
  moved.addBindValue(number);
  if (!moved.exec()) fail(statementError("UPDATE VERSAOSOLI", moved));
  if (moved.numRowsAffected() > 0) return;
  // A random first version: one this request, deleted and made again, never had before.
  execOn(
      db,
      QStringLiteral("INSERT INTO VERSAOSOLI (CDFILISOLI, NRSOLISUPRI, NRVERSAO) VALUES (?, ?, ?)"),
      {branch, number, qint64(QRandomGenerator::global()->generate64() >> 2) * 2});
}

QVariant TestServer::scalar(const QString& statement, const QVariantList& values) {
  QSqlQuery query(db_);
  query.prepare(statement);
  for (int i = 0; i < values.size(); ++i)
    query.bindValue(i, values[i]);
  if (!query.exec()) fail(statementError(statement, query));
  return query.next() ? query.value(0) : QVariant();
}

void TestServer::addRequest(const QString& branch, const QString& number, const QString& situation,
                            const QString& raiser, const QString& supplier, const QString& type,
                            const QString& day) {
  insertRequest(db_, url_.dialect, branch, number, situation, raiser, supplier, type, day);
}

void TestServer::addItem(const QString& branch, const QString& number, const QString& product,
                         double quantity, double value) {
  insertItem(db_, branch, number, product, quantity, value);
}

void insertRequest(QSqlDatabase& db, db::Dialect dialect, const QString& branch,
                   const QString& number, const QString& situation, const QString& raiser,
                   const QString& supplier, const QString& type, const QString& day) {
  // SQLite gets the date as ISO text, such as 2026-12-10T09:00:00, and other databases get a real
  // date and time.
  const QVariant date = dialect == db::Dialect::Sqlite
                            ? QVariant(day + QStringLiteral("T09:00:00"))
                            : QVariant(QDateTime(QDate::fromString(day, Qt::ISODate), QTime(9, 0)));
  execOn(
      db,
      QStringLiteral(
          "INSERT INTO SOLISUPRI (CDFILISOLI, NRSOLISUPRI, IDSITUSOLISUP, CDOPERSOLI, CDFORNBENEF,"
          " CDTIPOSUPRI, DTSOLISUPRI, CDFILAPROVSOLI, CDCENTCUST, VRAPROVADOSUP, DSOBSSOLISUP)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, '0002', NULL, 100, 'obs')"),
      {branch, number, situation, raiser, supplier, type, date});
  moveStoredVersion(db, branch, number);
}

void insertItem(QSqlDatabase& db, const QString& branch, const QString& number,
                const QString& product, double quantity, double value) {
  // The total is computed here, so 3 pieces at 2.5 store 7.5. The request's own amount stays at
  // the 100 insertRequest() wrote.
  execOn(db,
         QStringLiteral(
             "INSERT INTO ITEMSOLISUPRI (CDFILISOLI, NRSOLISUPRI, CDPRODSOLISUP, QTPRODSOLISUP,"
             " NMFORNSOLISUP, VRLIMITESOLISUP, VRITEMSOLISUP, VRTOTAL, IDREEMBVRPROD)"
             " VALUES (?, ?, ?, ?, 'Fornecedor', 1000, ?, ?, 'N')"),
         {branch, number, product, quantity, value, quantity * value});
  // An item has no version of its own: a new line counts as a change of its request.
  moveStoredVersion(db, branch, number);
}

void loadInto(TClientDataSet& dataSet, const RecordPacket& packet) {
  // Only the first packet defines the fields; later calls just replace the records. A packet with
  // fields and no records therefore opens an empty set, as ClientScreen does.
  if (!dataSet.Active()) {
    for (const FieldDef& field : packet.fields)
      dataSet.AddField(field.name, field.type, field.size);
    dataSet.CreateDataSet();
  }
  dataSet.SetData(packet);
}

Envelope envelope(const QVariant& result) {
  Envelope e;
  const QVariantMap map = result.toMap();
  // A result that is not a map converts to an empty one and fails here too. An envelope with ok
  // false is returned normally, so callers must check e.ok before using the payload.
  if (!map.contains(QStringLiteral("ok"))) fail("not a result envelope");
  e.ok = map.value(QStringLiteral("ok")).toBool();
  e.payload = map.value(QStringLiteral("payload"));
  e.message = map.value(QStringLiteral("message")).toString();
  return e;
}

}  // namespace rqm::testing
