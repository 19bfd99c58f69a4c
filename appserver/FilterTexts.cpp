/*
 * Turns the filter's two text forms into lists, answering malformed text with a Refusal worded in
 * Portuguese.
 */
#include "appserver/FilterTexts.h"

#include "appserver/Refusal.h"
#include "host/data/KeyList.h"

namespace rqm::appserver {

QStringList parseListText(const QString& text, const QString& what) {
  qsizetype faultAt = 0;
  // `faultAt` counts from 0, the message from 1.
  if (std::optional<QStringList> keys = parseKeyList(text, &faultAt)) return *keys;
  throw Refusal(
      QStringLiteral("A lista de %1 está mal formada (posição %2).").arg(what).arg(faultAt + 1));
}

QStringList parseSituationText(const QString& text) {
  if (text.size() % 2 != 0)
    throw Refusal(QStringLiteral("O texto de situações \"%1\" está mal formado.").arg(text));
  QStringList codes;
  // Repeated codes are dropped and the order of first appearance is kept: "_P_L_P" gives P, L.
  for (qsizetype i = 0; i < text.size(); i += 2) {
    if (text[i] != u'_' || !text[i + 1].isLetter())
      throw Refusal(QStringLiteral("O texto de situações \"%1\" está mal formado.").arg(text));
    const QString code(text[i + 1]);
    if (!codes.contains(code)) codes.append(code);
  }
  return codes;
}

}  // namespace rqm::appserver
