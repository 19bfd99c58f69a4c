// Where e-mail notices go.
#pragma once

#include <QStringList>

namespace rqm::appserver {

struct MailSettings {
  QString smtpHost;  // empty: write into spoolDir instead
  int smtpPort = 25;
  QString from = QStringLiteral("rqm-appserver@localhost");
  QString spoolDir;
  QStringList alwaysTo;  // added to every notice
  int timeoutMs = 10000;
};

}  // namespace rqm::appserver
