// Reading the filter's list texts and situation text into values for bound parameters.
#pragma once

#include <QStringList>

namespace rqm::appserver {

// A list text as the host's multi-row pick writes it: keys in single quotes, an inner quote
// doubled, separated by commas ("'001','00''2'"); blanks around the items are allowed. The empty
// text is the empty list (no restriction). Throws Refusal when the text is malformed.
QStringList parseListText(const QString& text, const QString& what);

// A concatenation of pairs "_P", "_L", "_C" (any one-letter code after the underscore); the
// empty text means every situation. Throws Refusal when the text is malformed.
QStringList parseSituationText(const QString& text);

}  // namespace rqm::appserver
