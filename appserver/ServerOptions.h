// Everything an application server instance is configured with.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "appserver/access/AccessOptions.h"
#include "appserver/module/MailSettings.h"

namespace rqm::appserver {

inline constexpr int kDefaultPort = 8210;

// The system's clock, the default of ServerOptions::clock.
QDateTime systemClock();

struct ServerOptions {
  QString databaseUrl;  // see host/db/DatabaseUrl.h
  QString listenAddress = QStringLiteral("127.0.0.1");
  int port = kDefaultPort;  // 0: any free port (see AppServer::port)
  QString token;            // empty: no token required
  // Bearer token for GET /metrics; empty: /metrics answers callers on this machine only.
  QString metricsToken;
  MailSettings mail;
  AccessOptions access;
  qsizetype maxBodyBytes = 16 * 1024 * 1024;
  int headSeconds = 10;                // to send a request's head (see HttpLimits)
  int readTimeoutSeconds = 30;         // to send a request's body; to take in an answer
  int workerThreads = 16;              // run the calls; an idle or slow connection holds none
  int numberBlock = 20;                // request numbers reserved at a time (RequestNumbers.h)
  int keepAliveSeconds = 5;            // a connection idle this long between calls is closed
  int maxConnections = 10000;          // more open connections at once are answered 503
  int maxConnectionsPerAddress = 256;  // of one peer address (trusted proxies: no limit); 0: none
  // Request bodies held at once across all connections; beyond, new bodies are answered 503.
  qsizetype bodyBudgetBytes = 256 * 1024 * 1024;
  int networkThreads = 0;  // event loops that read and write; 0: a quarter of workerThreads
  // An item answer is served again while its request's stored version is unchanged, for this
  // long at most (product names change without moving it); 0: every answer is read afresh.
  int itemAnswerMs = 1000;
  qsizetype itemAnswerBytes = 64 * 1024 * 1024;  // the item answers kept at once at most
  // The server's clock (request dates, e-mail dates); tests fix it.
  std::function<QDateTime()> clock = &systemClock;

  // Milliseconds since 1970 by `clock`; from the system's clock without the local time that
  // costs a look at /etc/localtime on every call.
  qint64 nowMs() const {
    const auto* system = clock.target<QDateTime (*)()>();
    if (system && *system == &systemClock) return QDateTime::currentMSecsSinceEpoch();
    return clock().toMSecsSinceEpoch();
  }
};

}  // namespace rqm::appserver
