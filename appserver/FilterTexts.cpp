#include "appserver/FilterTexts.h"

#include "appserver/Refusal.h"

namespace rqm::appserver {

QStringList parseListText(const QString& text, const QString& what) {
  QStringList keys;
  const auto malformed = [&](qsizetype at) {
    return Refusal(
        QStringLiteral("A lista de %1 está mal formada (posição %2).").arg(what).arg(at + 1));
  };
  qsizetype i = 0;
  const qsizetype n = text.size();
  const auto skipBlanks = [&] {
    while (i < n && text[i].isSpace())
      ++i;
  };
  skipBlanks();
  if (i == n) return keys;
  for (;;) {
    skipBlanks();
    if (i >= n || text[i] != u'\'') throw malformed(i);
    ++i;
    QString key;
    for (;;) {
      if (i >= n) throw malformed(i);
      if (text[i] == u'\'') {
        if (i + 1 < n && text[i + 1] == u'\'') {
          key += u'\'';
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
    if (i == n) break;
    if (text[i] != u',') throw malformed(i);
    ++i;
  }
  return keys;
}

QStringList parseSituationText(const QString& text) {
  if (text.size() % 2 != 0)
    throw Refusal(QStringLiteral("O texto de situações \"%1\" está mal formado.").arg(text));
  QStringList codes;
  for (qsizetype i = 0; i < text.size(); i += 2) {
    if (text[i] != u'_' || !text[i + 1].isLetter())
      throw Refusal(QStringLiteral("O texto de situações \"%1\" está mal formado.").arg(text));
    const QString code(text[i + 1]);
    if (!codes.contains(code)) codes.append(code);
  }
  return codes;
}

}  // namespace rqm::appserver
