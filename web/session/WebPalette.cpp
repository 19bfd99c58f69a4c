#include <QString>

#include "host/forms/Graphics.h"
#include "web/session/ModelPicture.h"

namespace rqm::web {

QString cssColor(quint32 color) {
  auto hex = [](int r, int g, int b) {
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'));
  };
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
    case clBtnFace:
    default:
      return hex(239, 239, 239);
  }
}

}  // namespace rqm::web
