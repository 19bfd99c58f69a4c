/*
 * Strips or locates accelerator marks, with both scans pairing "&" alike so the index fits the
 * stripped text.
 */
#include "host/forms/Captions.h"

namespace rqm {

QString withoutAccelerator(const QString& caption) {
  QString text;
  text.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // A final "&" has nothing to mark and stays as text.
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

qsizetype acceleratorAt(const QString& caption) {
  qsizetype shown = 0;
  for (qsizetype i = 0; i < caption.size(); ++i, ++shown) {
    if (caption[i] != QLatin1Char('&') || i + 1 >= caption.size()) continue;
    ++i;
    // "&&" counts as one shown character: "A&&&B" gives 2.
    if (caption[i] != QLatin1Char('&')) return shown;
  }
  return -1;
}

}  // namespace rqm
