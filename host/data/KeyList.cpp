/*
 * Turns a list of keys into one quoted, comma-separated text and back, so that keys holding commas
 * or quotes survive the round trip.
 */
#include "host/data/KeyList.h"

namespace rqm {

QString formatKeyList(const QStringList& keys) {
  QStringList quoted;
  for (QString key : keys)
    quoted.append(QLatin1Char('\'') + key.replace(QLatin1Char('\''), QStringLiteral("''")) +
                  QLatin1Char('\''));
  return quoted.join(QLatin1Char(','));
}

// An empty or blank text gives an empty list, which differs from the empty optional of a bad text.
// 'A01','B''2' gives A01 and B'2.
std::optional<QStringList> parseKeyList(const QString& text, qsizetype* faultAt) {
  QStringList keys;
  qsizetype i = 0;
  const qsizetype n = text.size();
  const auto fault = [&]() -> std::optional<QStringList> {
    if (faultAt) *faultAt = i;
    return std::nullopt;
  };
  const auto skipBlanks = [&] {
    while (i < n && text[i].isSpace())
      ++i;
  };
  skipBlanks();
  if (i == n) return keys;
  while (true) {
    if (i >= n || text[i] != QLatin1Char('\'')) return fault();
    ++i;
    QString key;
    while (true) {
      if (i >= n) return fault();  // unterminated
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
    skipBlanks();
    if (i == n) return keys;
    if (text[i] != QLatin1Char(',')) return fault();
    ++i;
    // The loop now needs another quote, so a trailing comma is a fault: in 'A', it lies at 4, the
    // text's end.
    skipBlanks();
  }
}

}  // namespace rqm
