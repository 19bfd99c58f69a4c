// An application server on an ephemeral loopback port over a fresh database built from db/, for
// the client and server tests. SQLite by default; Firebird when RQM_FIREBIRD_URL is set and the
// test asks for the shared storage database.
#pragma once

#include <QLockFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>

#include "appserver/AppServer.h"
#include "host/data/TClientDataSet.h"
#include "host/db/DatabaseUrl.h"
#include "host/net/TNetConnection.h"

namespace rqm::testing {

enum class Storage { Sqlite, FirebirdWhenConfigured };

// The request tables start empty (reference data from the demo stay), so that each test
// stores exactly the requests it names.
class TestServer {
 public:
  explicit TestServer(Storage storage = Storage::Sqlite,
                      const std::function<void(appserver::ServerOptions&)>& tune = {});
  ~TestServer();

  int port() const { return server_->port(); }
  appserver::AppServer& server() { return *server_; }
  const appserver::ServerOptions& options() const { return options_; }
  QString spoolDir() const { return dir_.filePath(QStringLiteral("spool")); }
  db::Dialect dialect() const { return url_.dialect; }
  bool onFirebird() const { return url_.dialect == db::Dialect::InterBase; }

  // A client connection to the module, as the screen has it, signing `operatorCode` in with his
  // demo password.
  std::unique_ptr<TNetConnection> connect(const QString& operatorCode) const;
  // The demo password of a demo operator: "ana-demo" for ANA.
  static QString password(const QString& operatorCode);

  // A connection of the test's own thread, to look into the database.
  QSqlDatabase& db();
  void exec(const QString& statement, const QVariantList& values = {});
  QVariant scalar(const QString& statement, const QVariantList& values = {});

  // Stores a request directly: key, situation, raiser and beneficiary supplier; dated by `day`.
  void addRequest(const QString& branch, const QString& number, const QString& situation,
                  const QString& raiser, const QString& supplier, const QString& type = "001",
                  const QString& day = "2026-12-10");
  void addItem(const QString& branch, const QString& number, const QString& product,
               double quantity, double value);

  static const QDateTime& clock();

 private:
  // Tests of several processes share the one Firebird database: one at a time.
  std::unique_ptr<QLockFile> sharedDatabaseLock_;
  QTemporaryDir dir_;
  db::DatabaseUrl url_;
  QString connectionName_;
  QSqlDatabase db_;
  appserver::ServerOptions options_;
  std::unique_ptr<appserver::AppServer> server_;
};

// Stores a request or an item line directly, as TestServer::addRequest and addItem describe, on
// any connection of `dialect`. Fails the test on a database error.
void insertRequest(QSqlDatabase& db, db::Dialect dialect, const QString& branch,
                   const QString& number, const QString& situation, const QString& raiser,
                   const QString& supplier, const QString& type = "001",
                   const QString& day = "2026-12-10");
void insertItem(QSqlDatabase& db, const QString& branch, const QString& number,
                const QString& product, double quantity, double value);

// Declares `dataSet`'s fields from a packet's and loads it, as the screen's record sets are.
// What a writer other than the server does after changing requests or their lines, so that no
// server serves an item answer it kept from before (docs/decisions.md, kept item answers): all
// stored versions move; or the one request's, given it one if it had none.
void moveStoredVersions(QSqlDatabase& db);
void moveStoredVersion(QSqlDatabase& db, const QString& branch, const QString& number);

void loadInto(TClientDataSet& dataSet, const RecordPacket& packet);

// The result envelope's parts, failing the test when the value is not one.
struct Envelope {
  bool ok = false;
  QVariant payload;
  QString message;
};
Envelope envelope(const QVariant& result);

}  // namespace rqm::testing
