/*
 * Runs the demo inside this process. start() creates the folder, removes the old database on
 * request, has the schema code prepare the file, opens it through dtmDBGeral and only then starts
 * the server on the same URL. Before that, port() gives 0 and databaseUrl() is empty.
 * registeredOperators() returns an empty list while dtmDBGeral::Shared() is null.
 */
#include "shell/DemoSession.h"

#include <QDir>
#include <QFile>

#include "appserver/AppServer.h"
#include "db/Schema.h"
#include "host/data/Exceptions.h"
#include "host/db/TADOIBQuery.h"
#include "host/db/dtmDBGeral.h"

namespace rqm::shell {

DemoSession::DemoSession(QString dir, bool reset) : dir_(std::move(dir)), reset_(reset) {}

DemoSession::~DemoSession() {
  if (server_) server_->stop();
}

QString DemoSession::databasePath() const {
  return QDir(dir_).filePath(QStringLiteral("rqm-demo.db"));
}

void DemoSession::start() {
  if (!QDir().mkpath(dir_))
    throw Exception(QStringLiteral("A pasta da demonstração %1 não pôde ser criada.").arg(dir_));
  const QString path = databasePath();
  // SQLite may leave a write-ahead log and its index beside the database. They go together with
  // it, so that no old log meets a new file.
  if (reset_) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
      QFile::remove(path + suffix);
  }
  databaseUrl_ = rqm::schema::prepareDemoDatabase(path);
  dtmDBGeral::OpenShared(databaseUrl_);

  appserver::ServerOptions options;
  options.databaseUrl = databaseUrl_;
  options.listenAddress = QStringLiteral("127.0.0.1");
  // Port 0 lets the system choose a free port; callers learn it from port().
  options.port = 0;
  options.mail.spoolDir = QDir(dir_).filePath(QStringLiteral("mail-spool"));
  options.workerThreads = 4;
  server_ = std::make_unique<appserver::AppServer>(options);
  server_->start();
}

int DemoSession::port() const {
  return server_ ? server_->port() : 0;
}

QList<OperatorEntry> registeredOperators() {
  QList<OperatorEntry> operators;
  if (!dtmDBGeral::Shared()) return operators;
  TADOIBQuery query(QStringLiteral("qryOperadores"));
  query.SQL = QStringLiteral("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR ORDER BY CDOPERADOR");
  query.Open();
  for (query.Query.First(); !query.GetEOF(); query.Next())
    operators.append({query.Query.FieldByName(QStringLiteral("CDOPERADOR"))->AsString(),
                      query.Query.FieldByName(QStringLiteral("NMOPERADOR"))->AsString()});
  return operators;
}

}  // namespace rqm::shell
