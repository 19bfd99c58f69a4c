// Hands one message to an SMTP relay through libcurl: STARTTLS or TLS from the start, AUTH with
// the configured login, within the configured time.
#pragma once

#include <QByteArray>
#include <QStringList>

#include "appserver/module/MailSettings.h"

namespace rqm::appserver {

enum class SmtpResult { Sent, Unreachable, TimedOut, LoginRefused, NotSecure, Refused };

struct SmtpDelivery {
  SmtpResult result = SmtpResult::Refused;
  QString detail;  // curl's own words, for the server's log; never holds the password
};

class SmtpRelay {
 public:
  explicit SmtpRelay(const MailSettings& settings) : settings_(settings) {}
  // `message` is a whole RFC 5322 message with CRLF line ends.
  SmtpDelivery deliver(const QString& from, const QStringList& to, const QByteArray& message) const;

 private:
  const MailSettings& settings_;
};

}  // namespace rqm::appserver
