/*
 * Waits for a child server to announce its port, matching against all the output gathered so far.
 */
#include "support/ServerProcess.h"

#include <QRegularExpression>

namespace rqm::testing {

int listeningPort(QProcess& process, int timeoutMs, QByteArray* said) {
  static const QRegularExpression listening(
      QStringLiteral("rqm-appserver listening on [0-9.]+:(\\d+)"));
  QByteArray text;
  QRegularExpressionMatch match;
  // The timeout starts anew with each read, so a process that keeps writing can extend the wait.
  while (!(match = listening.match(QString::fromUtf8(text))).hasMatch() &&
         process.waitForReadyRead(timeoutMs)) {
    text += process.readAllStandardOutput();
    text += process.readAllStandardError();
  }
  if (said) *said = text;
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace rqm::testing
