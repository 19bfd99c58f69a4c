/*
 * Owns one named Qt database connection and the registry of queries that keep statements on it.
 * The constructor parses the setting and opens the connection. Queries come and go through attach
 * and detach, and the destructor tells those still registered before it closes anything. One
 * instance can be held as the shared one, and the Firebird client connection is built on the Qt
 * one at first use.
 */
#include "host/db/dtmDBGeral.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <algorithm>
#include <vector>

#include "host/data/Exceptions.h"
#include "host/db/FirebirdStatements.h"
#include "host/db/SqlConnection.h"
#include "host/db/TADOIBQuery.h"

namespace {

QString freshConnectionName() {
  static QAtomicInteger<int> counter;
  return QStringLiteral("rqm-dtmDBGeral-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

std::unique_ptr<dtmDBGeral>& sharedInstance() {
  static std::unique_ptr<dtmDBGeral> instance;
  return instance;
}

}  // namespace

struct dtmDBGeral::Impl {
  rqm::db::DatabaseUrl url;
  QString connectionName;
  std::vector<TADOIBQuery*> queries;
  std::unique_ptr<rqm::db::firebird::Connection> firebird;
};

dtmDBGeral::dtmDBGeral(const QString& url, const QString& connectionName) : d_(new Impl) {
  d_->url = rqm::db::DatabaseUrl::parse(url);
  d_->connectionName = connectionName.isEmpty() ? freshConnectionName() : connectionName;
  // Qt replaces an existing connection when another is added under its name, so a taken name is
  // refused before anything is opened.
  if (QSqlDatabase::contains(d_->connectionName))
    throw Exception(
        QStringLiteral("A database connection named %1 is already open.").arg(d_->connectionName));
  rqm::db::openConnection(d_->url, d_->connectionName);
}

dtmDBGeral::~dtmDBGeral() {
  // The loop runs over a copy because a query that detaches itself while being told would change
  // the list being walked.
  for (TADOIBQuery* query : std::vector<TADOIBQuery*>(d_->queries))
    query->connectionClosing(this);
  d_->firebird.reset();  // its statements and transaction go before the attachment
  rqm::db::closeConnection(d_->connectionName);
}

rqm::db::Dialect dtmDBGeral::Dialect() const {
  return d_->url.dialect;
}
const rqm::db::DatabaseUrl& dtmDBGeral::Url() const {
  return d_->url;
}
QString dtmDBGeral::ConnectionName() const {
  return d_->connectionName;
}

QSqlDatabase dtmDBGeral::Database() const {
  // With false, Qt hands back the connection as it stands instead of trying to open a closed one.
  return QSqlDatabase::database(d_->connectionName, false);
}

dtmDBGeral* dtmDBGeral::Shared() {
  return sharedInstance().get();
}

dtmDBGeral& dtmDBGeral::OpenShared(const QString& url) {
  // The old instance must go first: both use the same fixed name, which the constructor refuses
  // while it is taken. If opening then throws, Shared() returns null.
  sharedInstance().reset();
  sharedInstance() = std::make_unique<dtmDBGeral>(url, QStringLiteral("rqm-dtmDBGeral-shared"));
  return *sharedInstance();
}

void dtmDBGeral::CloseShared() {
  sharedInstance().reset();
}

void dtmDBGeral::attach(TADOIBQuery* query) {
  if (std::find(d_->queries.begin(), d_->queries.end(), query) == d_->queries.end())
    d_->queries.push_back(query);
}

rqm::db::firebird::Connection& dtmDBGeral::firebirdStatements() {
  if (!d_->firebird) {
    QSqlDatabase db = Database();
    try {
      // The lookups' texts are as the Qt driver gives them.
      d_->firebird = std::make_unique<rqm::db::firebird::Connection>(
          db, rqm::db::firebird::FixedWidthText::Padded);
    } catch (const rqm::db::firebird::Error& e) {
      // The pointer stays null after a failure, so the next call tries again.
      throw Exception(rqm::db::databaseMessage(e.error));
    }
  }
  return *d_->firebird;
}

void dtmDBGeral::detach(TADOIBQuery* query) {
  d_->queries.erase(std::remove(d_->queries.begin(), d_->queries.end(), query), d_->queries.end());
}
