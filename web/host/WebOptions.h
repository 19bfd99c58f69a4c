// Everything rqm-web is configured with.
#pragma once

#include <QString>
#include <QStringList>

namespace rqm::web {

struct WebOptions {
  QString listenAddress = QStringLiteral("127.0.0.1");
  int port = 8280;  // 0: any free port (printed on start)
  // Origins a page may come from (scheme://host:port); empty: http://<listen>:<port> and, on
  // loopback, http://localhost:<port>.
  QStringList allowedOrigins;
  bool secureCookie = false;
  // This instance's name among several behind nginx: the cookie starts with it ("w1.…"), so
  // that nginx sends a session's requests to the instance that holds it.
  QString instance;
  // Proxies (nginx) whose X-Real-IP header names the browser's address; others are not believed.
  QStringList trustedProxies;  // served over TLS behind a proxy: the cookie is Secure
  QString pageDir;             // the page's files
  QString sessionProgram;      // rqm-web-session
  // For every session process.
  QString packagePath;
  QString databaseUrl;
  QString appServerHost = QStringLiteral("127.0.0.1");
  int appServerPort = 8210;
  QString branch = QStringLiteral("0001");
  QString branchMode = QStringLiteral("free");
  QString productMask = QStringLiteral("99.99.999;0;_");
  // Limits.
  int idleSeconds = 900;  // a session no page used this long ends
  int maxSessions = 200;
  int maxSessionsPerOperator = 3;
  int maxMessageBytes = 64 * 1024;
};

}  // namespace rqm::web
