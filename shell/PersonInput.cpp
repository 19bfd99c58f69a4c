/*
 * Sorts key presses into text for the model and keys that a form may take as commands.
 */
#include "shell/PersonInput.h"

namespace rqm::shell {

std::optional<QString> typedCharacters(const QKeyEvent& event) {
  const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  // Shift is not among the commands, so Shift+A still types A.
  if (event.modifiers() & commands) return std::nullopt;
  switch (event.key()) {
    case Qt::Key_Backspace:
      return QString(QChar(key::kBackspace));
    case Qt::Key_Tab:
      return QString(QChar(key::kTab));
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QString(QChar(key::kReturn));
    case Qt::Key_Escape:
      return QString(QChar(key::kEscape));
    default:
      break;
  }
  const QString text = event.text();
  if (text.isEmpty()) return std::nullopt;
  // The control keys with a meaning returned above; any other control character, such as Delete's
  // 127, voids the whole text.
  for (const QChar c : text)
    if (c.unicode() < 32 || c.unicode() == 127) return std::nullopt;
  return text;
}

bool isCommandKey(const QKeyEvent& event) {
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return true;
  return event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35;
}

}  // namespace rqm::shell
