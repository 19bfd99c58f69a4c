/*
 * Turns a colour number into the "#rrggbb" text that CSS takes. Plain colours are split into red,
 * green and blue, while system colours have no channels of their own to read and get fixed values
 * from a switch.
 */
#include <QString>

#include "host/forms/Graphics.h"
#include "web/session/ModelPicture.h"

namespace rqm::web {

namespace {

// "#rrggbb" without QString::arg: every control and every canvas operation of each update
// names a colour.
QString hex(int r, int g, int b) {
  // Each channel gives two digits, high four bits first: 140 is 0x8c, so it yields "8" then "c".
  static const char digits[] = "0123456789abcdef";
  const QChar text[7] = {QLatin1Char('#'),
                         QLatin1Char(digits[(r >> 4) & 15]),
                         QLatin1Char(digits[r & 15]),
                         QLatin1Char(digits[(g >> 4) & 15]),
                         QLatin1Char(digits[g & 15]),
                         QLatin1Char(digits[(b >> 4) & 15]),
                         QLatin1Char(digits[b & 15])};
  // The length is passed because the array has no terminating null.
  return QString(text, 7);
}

}  // namespace

QString cssColor(quint32 color) {
  if (!rqm::isSystemColor(color))
    return hex(rqm::redOf(color), rqm::greenOf(color), rqm::blueOf(color));
  switch (color) {
    case clWindow:
      return hex(255, 255, 255);
    case clWindowText:
    case clBtnText:
    case clInfoText:
      return hex(0, 0, 0);
    case clInfoBk:
      return hex(255, 255, 225);  // the tool-tip yellow, as on the desktop
    case clHighlight:
      return hex(48, 140, 198);
    case clHighlightText:
      return hex(255, 255, 255);
    case clGrayText:
      return hex(128, 128, 128);
    // Shares the default, so a system colour not listed above also becomes #efefef.
    case clBtnFace:
    default:
      return hex(239, 239, 239);
  }
}

}  // namespace rqm::web
