// The e-mail notice about a request: composed from the database, sent through an SMTP relay or
// written as a message file into a spool folder.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include "appserver/module/MailSettings.h"
#include "appserver/sql/Sql.h"

namespace rqm::appserver {

struct NoticeArgs {
  QString branch, number, supplier, situation, raiser;
};

class MailNotice {
 public:
  MailNotice(Sql& sql, const MailSettings& settings, QDateTime now)
      : sql_(sql), settings_(settings), now_(std::move(now)) {}
  // "OK" when sent or spooled; otherwise the reason, for the operator.
  QString send(const NoticeArgs& args);

  // An RFC 5322 message with CRLF line ends and a UTF-8 body.
  static QByteArray compose(const QString& from, const QStringList& to, const QString& subject,
                            const QString& body, const QDateTime& date);

 private:
  QString deliverSmtp(const QStringList& to, const QByteArray& message);
  QString spool(const QByteArray& message);

  Sql& sql_;
  const MailSettings& settings_;
  QDateTime now_;
};

}  // namespace rqm::appserver
