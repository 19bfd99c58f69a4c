// The one log line of each call, in logfmt for journald and log shippers:
//   time=2026-12-18T10:30:00.125Z method=getItens operator=ANA outcome=ok ms=3 instance=db1:8210
// It names the call, never its arguments, packets, session or token.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace rqm::appserver::observe {

struct CallRecord {
  QDateTime time;        // when the answer was ready
  QString method;        // as the caller named it; cleaned before it is written
  QString operatorCode;  // the signed-in operator; empty when the call was not admitted
  QString outcome;       // "ok", "refused", "failed", "error <code>", "not-admitted"
  qint64 ms = 0;
  QString instance;  // this server: host name and port
  QString detail;    // why a call was not admitted, in the server's words; empty otherwise
};

QByteArray callLine(const CallRecord& call);

// logfmt's value: bare when it can be, else quoted with \" \\ escaped; control characters and
// anything beyond `maxChars` characters never reach the log.
QByteArray logfmtValue(const QString& value, qsizetype maxChars = 64);

// Writes the line to standard error in one write, so that lines of several threads never mix.
void writeLine(const QByteArray& line);

}  // namespace rqm::appserver::observe
