/*
 * Turns a finished call into one logfmt line and puts it on standard error. callLine passes the
 * call's texts through logfmtValue, so that none of them can break the line or pass for another
 * field.
 */
#include "appserver/observe/CallLog.h"

#include <unistd.h>

namespace rqm::appserver::observe {

QByteArray logfmtValue(const QString& value, qsizetype maxChars) {
  if (value.isEmpty()) return "-";
  QString text = value.left(maxChars);
  bool bare = true;
  for (QChar& c : text) {
    if (c.unicode() < 32 || c.unicode() == 127) c = u'?';
    if (c == u' ' || c == u'=' || c == u'"' || c == u'\\') bare = false;
  }
  if (value.size() > maxChars) text += QStringLiteral("…");
  if (bare) return text.toUtf8();
  // Backslashes are doubled first; the other way round, those added before quotes would be doubled
  // too.
  text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
  return '"' + text.toUtf8() + '"';
}

QByteArray callLine(const CallRecord& call) {
  QByteArray line;
  line += "time=" + call.time.toUTC().toString(Qt::ISODateWithMs).toLatin1();
  line += " method=" + logfmtValue(call.method);
  line += " operator=" + logfmtValue(call.operatorCode);
  line += " outcome=" + logfmtValue(call.outcome);
  line += " ms=" + QByteArray::number(call.ms);
  line += " instance=" + logfmtValue(call.instance);
  if (!call.detail.isEmpty()) line += " detail=" + logfmtValue(call.detail, 200);
  return line;
}

void writeLine(const QByteArray& line) {
  // The line break is joined on beforehand so that one write can carry the whole line; the loop
  // goes round again only after a partial write.
  const QByteArray whole = line + '\n';
  qsizetype written = 0;
  while (written < whole.size()) {
    const ssize_t n =
        ::write(STDERR_FILENO, whole.constData() + written, size_t(whole.size() - written));
    if (n <= 0) return;
    written += n;
  }
}

}  // namespace rqm::appserver::observe
