/*
 * Turns the filter's texts into string lists, one parser per format, and throws a Refusal worded
 * for the operator on malformed text.
 */
#include "appserver/module/FilterTexts.h"

#include <QSet>

#include "appserver/rpc/Refusal.h"
#include "host/data/KeyList.h"

namespace rqm::appserver {

QStringList parseListText(const QString& text, const QString& what) {
  qsizetype faultAt = 0;
  if (std::optional<QStringList> keys = parseKeyList(text, &faultAt)) return *keys;
  // The offset counts from zero, so a fault at the first character is reported as position 1.
  throw Refusal(
      QStringLiteral("A lista de %1 está mal formada (posição %2).").arg(what).arg(faultAt + 1));
}

QStringList parseSituationText(const QString& text) {
  if (text.size() % 2 != 0)
    throw Refusal(QStringLiteral("O texto de situações \"%1\" está mal formado.").arg(text));
  QStringList codes;
  QSet<QChar> seen;  // a long text of repeated codes stays linear
  for (qsizetype i = 0; i < text.size(); i += 2) {
    if (text[i] != u'_' || !text[i + 1].isLetter())
      throw Refusal(QStringLiteral("O texto de situações \"%1\" está mal formado.").arg(text));
    // The first occurrence fixes the order: "_P_L_P" gives P, L.
    if (!seen.contains(text[i + 1])) {
      seen.insert(text[i + 1]);
      codes.append(QString(text[i + 1]));
    }
  }
  return codes;
}

}  // namespace rqm::appserver
