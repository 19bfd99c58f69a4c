// Reading the filter's list texts and situation text into values for bound parameters.
#pragma once

#include <QStringList>

namespace rqm::appserver {

// A list text in the format of host/data/KeyList.h ("'001','00''2'"); the empty text is the
// empty list (no restriction). Throws Refusal when the text is malformed.
QStringList parseListText(const QString& text, const QString& what);

// A concatenation of pairs "_P", "_L", "_C" (any one-letter code after the underscore); the
// empty text means every situation. Throws Refusal when the text is malformed.
QStringList parseSituationText(const QString& text);

}  // namespace rqm::appserver
