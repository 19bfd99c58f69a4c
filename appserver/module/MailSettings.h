// Where e-mail notices go.
#pragma once

#include <QStringList>

namespace rqm::appserver {

enum class SmtpSecurity {
  None,      // plain SMTP: a relay on this machine or a trusted network only
  StartTls,  // plain connection upgraded with STARTTLS, which the relay must offer
  Tls,       // TLS from the first byte ("SMTPS", port 465)
};

struct MailSettings {
  QString smtpHost;  // empty: write into spoolDir instead
  int smtpPort = 0;  // 0: 25 for None, 587 for StartTls, 465 for Tls
  SmtpSecurity security = SmtpSecurity::StartTls;
  QString user;      // empty: no authentication
  QString password;  // read from a file or credential, never from the command line
  QString caFile;    // certificates to trust for the relay; empty: the system's
  QString from = QStringLiteral("rqm-appserver@localhost");
  QString spoolDir;
  QStringList alwaysTo;  // added to every notice
  int timeoutMs = 10000;

  int port() const {
    if (smtpPort > 0) return smtpPort;
    return security == SmtpSecurity::Tls ? 465 : security == SmtpSecurity::StartTls ? 587 : 25;
  }
};

}  // namespace rqm::appserver
