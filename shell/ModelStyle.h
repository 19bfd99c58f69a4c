// How the model's colours, fonts and images look on the desktop.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <optional>

#include "host/data/TField.h"
#include "host/forms/Graphics.h"

struct TBitmap;
class TImage;

namespace rqm::shell {

// A plain colour as it is; a system colour from `palette` (the application's when omitted).
QColor toQColor(TColor color, const QPalette& palette = {});
// The model's font on this desktop: the model's default face is the desktop's own face.
QFont toQFont(const TFont& font, const QFont& base = {});

// Where a field's text stands, across: left, right or centred.
Qt::Alignment qtAlignment(TAlignment alignment);

// Images the model names: tool-bar glyphs and navigator buttons from the SVG files of
// shell/icons, situation lamps drawn. An unknown name gives a neutral square.
QPixmap modelPixmap(const QString& name, int size = 20);
QIcon modelIcon(const QString& name, int size = 20);

// A bitmap drawn in code, pixel for pixel; pixels of `transparent` let the background through.
QPixmap bitmapPixmap(const TBitmap& bitmap, std::optional<TColor> transparent = std::nullopt);
// What an image shows: its bitmap when it has one, else the picture it names. A transparent
// image lets its bitmap's background colour (the bottom-left pixel's) through.
QPixmap imagePixmap(const TImage& image, int size);

}  // namespace rqm::shell
