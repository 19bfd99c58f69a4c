// Everything an application server instance is configured with.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "appserver/AccessOptions.h"
#include "appserver/MailSettings.h"

namespace rqm::appserver {

inline constexpr int kDefaultPort = 8210;

struct ServerOptions {
  QString databaseUrl;  // see host/db/DatabaseUrl.h
  QString listenAddress = QStringLiteral("127.0.0.1");
  int port = kDefaultPort;  // 0: any free port (see AppServer::port)
  QString token;            // empty: no token required
  MailSettings mail;
  AccessOptions access;
  qsizetype maxBodyBytes = 16 * 1024 * 1024;
  int readTimeoutSeconds = 30;
  int workerThreads = 32;  // each keep-alive connection holds one while it is open
  int keepAliveSeconds = 5;
  // The server's clock (request dates, e-mail dates); tests fix it.
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

}  // namespace rqm::appserver
