// The list text of the multi-row pick, shared by the host and the application server: the chosen
// keys, each in single quotes with an inner quote doubled, separated by commas: 'A01','B''2'.
// No key: an empty text. The host writes it without blanks; a reader ignores blanks between the
// items. A server binds each key as a parameter; it never pastes the text into a statement.
#pragma once

#include <QStringList>
#include <optional>

namespace rqm {
QString formatKeyList(const QStringList& keys);
// The keys of a list text; nothing when the text is not in the format, with the place of the
// fault (0-based) in `faultAt` when given.
std::optional<QStringList> parseKeyList(const QString& text, qsizetype* faultAt = nullptr);
}  // namespace rqm
