// The screen cursor of the application.
#pragma once

#include "host/forms/Graphics.h"

class TScreen {
 public:
  TCursor Cursor() const { return cursor_; }
  // Shown through the user-interface port.
  void SetCursor(TCursor cursor);

 private:
  TCursor cursor_ = TCursor::crDefault;
};

TScreen* Screen();

namespace rqm {
// The hour-glass for its lifetime; the default cursor again on every way out.
class HourGlass {
 public:
  HourGlass();
  ~HourGlass();
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;
};
}  // namespace rqm
