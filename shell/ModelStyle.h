// How the model's colours, fonts and images look on the desktop.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

#include "host/forms/Graphics.h"

namespace rqm::shell {

// A plain colour as it is; a system colour from `palette` (the application's when omitted).
QColor toQColor(TColor color, const QPalette& palette = {});
// The model's font on this desktop: the model's default face is the desktop's own face.
QFont toQFont(const TFont& font, const QFont& base = {});

// Images the model names (tool-bar glyphs, navigator buttons, situation lamps), drawn in code
// so that the shell ships no image files. An unknown name gives a neutral square.
QPixmap modelPixmap(const QString& name, int size = 20);
QIcon modelIcon(const QString& name, int size = 20);

}  // namespace rqm::shell
