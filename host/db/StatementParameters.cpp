/*
 * Turns a statement with named parameters into one with "?" markers and lists the name behind each
 * marker. One pass copies quoted text and comments unchanged, so a colon in them is not taken for
 * a parameter. For "A = :cod OR :cod IS NULL" the text becomes "A = ? OR ? IS NULL" and the names
 * are COD, COD.
 */
#include "host/db/StatementParameters.h"

namespace rqm::db {

namespace {

bool startsName(QChar c) {
  return c.isLetter() || c == u'_';
}
// Digits and "$" may follow but not begin a name, so ":1" stays plain text.
bool continuesName(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

}  // namespace

PositionalStatement toPositional(const QString& statement) {
  PositionalStatement result;
  result.text.reserve(statement.size());
  const qsizetype n = statement.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = statement[i];
    if (c == u'\'' || c == u'"') {  // literal or quoted name, with doubled quotes inside
      const qsizetype start = i++;
      while (i < n) {
        if (statement[i] == c) {
          if (i + 1 < n && statement[i + 1] == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      result.text += QStringView(statement).mid(start, i - start);
    } else if (c == u'-' && i + 1 < n && statement[i + 1] == u'-') {
      const qsizetype start = i;
      while (i < n && statement[i] != u'\n')
        ++i;
      result.text += QStringView(statement).mid(start, i - start);
    } else if (c == u'/' && i + 1 < n && statement[i + 1] == u'*') {
      const qsizetype end = statement.indexOf(QStringLiteral("*/"), i + 2);
      const qsizetype stop = end < 0 ? n : end + 2;
      result.text += QStringView(statement).mid(i, stop - i);
      i = stop;
    } else if (c == u':' && i + 1 < n && startsName(statement[i + 1]) &&
               (i == 0 || statement[i - 1] != u':')) {
      qsizetype end = i + 1;
      while (end < n && continuesName(statement[end]))
        ++end;
      result.names.append(statement.mid(i + 1, end - i - 1).toUpper());
      result.text += u'?';
      i = end;
    } else {
      result.text += c;
      ++i;
    }
  }
  return result;
}

}  // namespace rqm::db
