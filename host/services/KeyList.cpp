/*
 * Writes keys as a quoted, comma-separated text and parses that text back strictly, giving up at
 * the first character out of place.
 */
#include "host/services/KeyList.h"

namespace rqm {

QString formatKeyList(const QStringList& keys) {
  QStringList quoted;
  // The key is taken by value because replace() changes it in place.
  for (QString key : keys)
    quoted.append(QLatin1Char('\'') + key.replace(QLatin1Char('\''), QStringLiteral("''")) +
                  QLatin1Char('\''));
  return quoted.join(QLatin1Char(','));
}

std::optional<QStringList> parseKeyList(const QString& text) {
  QStringList keys;
  int i = 0;
  const int n = int(text.size());
  // Empty text means no keys, whereas '' is one empty key.
  if (n == 0) return keys;
  while (true) {
    if (i >= n || text[i] != QLatin1Char('\'')) return std::nullopt;
    ++i;
    QString key;
    while (true) {
      if (i >= n) return std::nullopt;  // unterminated
      if (text[i] == QLatin1Char('\'')) {
        if (i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
          key += QLatin1Char('\'');
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      key += text[i++];
    }
    keys.append(key);
    if (i == n) return keys;
    if (text[i] != QLatin1Char(',')) return std::nullopt;
    // After a comma another quoted key must follow, so a trailing comma fails at the top of the
    // loop.
    ++i;
  }
}

}  // namespace rqm
