// The list text of the multi-row pick: the chosen keys, each in single quotes with an inner
// quote doubled, separated by commas, without blanks: 'A01','B''2'. No key: an empty text.
// A server reads it with rqm::parseKeyList's rules and binds each key as a parameter; it never
// pastes the text into a statement.
#pragma once

#include <QStringList>
#include <optional>

namespace rqm {
QString formatKeyList(const QStringList& keys);
// The keys of a list text; nothing when the text is not in the format.
std::optional<QStringList> parseKeyList(const QString& text);
}  // namespace rqm
