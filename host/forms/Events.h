// The root object of the control model and the event signatures handlers are bound with.
#pragma once

#include <QChar>
#include <functional>

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
// The handler may replace Key by '\0': the control then never receives the character.
using TKeyPressEvent = std::function<void(TObject* Sender, QChar& Key)>;
