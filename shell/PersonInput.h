// What a person's keys mean to the model: the characters typed into an entry control.
#pragma once

#include <QKeyEvent>
#include <QString>
#include <optional>

namespace rqm::shell {

namespace key {
constexpr char16_t kBackspace = 8;
constexpr char16_t kTab = 9;
constexpr char16_t kReturn = 13;
constexpr char16_t kEscape = 27;
}  // namespace key

// The characters a key press types into the model (Backspace, Tab, Return and Escape as their
// control characters), or nothing for a key that only moves or commands (arrows, short cuts).
std::optional<QString> typedCharacters(const QKeyEvent& event);

// A key that a form's short cut may claim before the focused widget sees it.
bool isCommandKey(const QKeyEvent& event);

}  // namespace rqm::shell
