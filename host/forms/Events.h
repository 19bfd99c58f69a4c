// The root object of the control model and the event signatures handlers are bound with.
#pragma once

#include <QChar>
#include <functional>

class TObject {
 public:
  virtual ~TObject() = default;
};

// The control keys that handlers and controls tell apart by name.
namespace rqm::keys {
inline constexpr QChar None{u'\0'};  // a key press a handler swallowed
inline constexpr QChar Backspace{u'\b'};
inline constexpr QChar Tab{u'\t'};
inline constexpr QChar Enter{u'\r'};
inline constexpr QChar Escape{u'\x1b'};
}  // namespace rqm::keys

using TNotifyEvent = std::function<void(TObject* Sender)>;
// The handler may replace Key by '\0': the control then never receives the character.
using TKeyPressEvent = std::function<void(TObject* Sender, QChar& Key)>;
