/*
 * Cuts a script into statements in one pass over its characters, and turns the date escapes of a
 * statement into literals of the target dialect. The splitter copies quoted text whole, puts a
 * space for each comment and tests for the terminator only outside both. The two functions share
 * no state, and the date step takes its current day from the caller.
 */
#include "host/db/SqlScript.h"

#include <QRegularExpression>

#include "host/data/Exceptions.h"

namespace rqm::db {

QStringList splitSqlScript(const QString& script) {
  // The pattern covers a whole trimmed statement. With ";" in force, "SET TERM ^ ;" arrives here
  // as "SET TERM ^" and makes "^" the terminator. As \S+ needs at least one character, the
  // terminator is never empty, so the main loop moves forward at each match.
  static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  QStringList statements;
  QString terminator = QStringLiteral(";");
  QString current;
  const qsizetype n = script.size();
  qsizetype i = 0;

  auto finish = [&] {
    const QString statement = current.trimmed();
    current.clear();
    if (statement.isEmpty()) return;
    const auto match = setTerm.match(statement);
    if (match.hasMatch())
      terminator = match.captured(1);
    else
      statements.append(statement);
  };

  while (i < n) {
    const QChar c = script[i];
    // Quotes and comments are tested before the terminator, so a ";" inside them doesn't end the
    // statement. An unclosed quote runs to the end of the script.
    if (c == u'\'' || c == u'"') {
      const qsizetype start = i++;
      while (i < n) {
        if (script[i] == c) {
          if (i + 1 < n && script[i + 1] == c) {  // doubled quote inside the literal
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      current += QStringView(script).mid(start, i - start);
    } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
      while (i < n && script[i] != u'\n')
        ++i;
      current += u' ';
    } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
      const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? n : end + 2;
      current += u' ';
    } else if (QStringView(script).mid(i).startsWith(terminator)) {
      i += terminator.size();
      finish();
    } else {
      current += c;
      ++i;
    }
  }
  // The last statement may lack a terminator.
  finish();
  return statements;
}

QString resolveDateEscapes(const QString& statement, Dialect dialect, const QDate& today) {
  static const QRegularExpression escape(QStringLiteral("\\{ts\\s+'([^']*)'\\}"));
  static const QRegularExpression absolute(
      QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2})$"));
  static const QRegularExpression relative(
      QStringLiteral("^today([+-]\\d+)? (\\d{2}:\\d{2}:\\d{2})$"));

  QString result;
  qsizetype last = 0;
  auto it = escape.globalMatch(statement);
  while (it.hasNext()) {
    const auto m = it.next();
    const QString value = m.captured(1);
    QString date, time;
    if (const auto a = absolute.match(value); a.hasMatch()) {
      date = a.captured(1);
      time = a.captured(2);
    } else if (const auto r = relative.match(value); r.hasMatch()) {
      // "today+5" captures "+5" and adds 5 days; a plain "today" captures nothing, which toInt()
      // turns into 0.
      date = today.addDays(r.captured(1).toInt()).toString(Qt::ISODate);
      time = r.captured(2);
    } else {
      throw Exception(QStringLiteral("Malformed date in the demo data: %1").arg(m.captured(0)));
    }
    // Copies the text between the previous escape and this one unchanged.
    result += QStringView(statement).mid(last, m.capturedStart() - last);
    switch (dialect) {
      case Dialect::Sqlite:
        result += QStringLiteral("'%1T%2'").arg(date, time);
        break;
      case Dialect::InterBase:
      case Dialect::Oracle:
        result += QStringLiteral("TIMESTAMP '%1 %2'").arg(date, time);
        break;
      case Dialect::MsSql:
        result += QStringLiteral("{ts '%1 %2'}").arg(date, time);
        break;
    }
    last = m.capturedEnd();
  }
  result += QStringView(statement).mid(last);
  return result;
}

}  // namespace rqm::db
