/*
 * Turns the model's colours, fonts, bitmaps and picture names into Qt values. Picture names go
 * through iconFile first: a name with an SVG resource is rendered by renderedSvg, and the rest are
 * painted in modelPixmap. Images with a bitmap of their own skip the names and are copied by
 * bitmapPixmap, which takes its colours from toQColor. Nothing is cached but the alias table, so
 * each call renders anew.
 */
#include "shell/ModelStyle.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "host/forms/TImage.h"

namespace rqm::shell {

QColor toQColor(TColor color, const QPalette& given) {
  if (!rqm::isSystemColor(color))
    return QColor(rqm::redOf(color), rqm::greenOf(color), rqm::blueOf(color));
  // A default-constructed palette has an empty resolve mask, which is how an omitted argument is
  // told from a palette with roles set.
  const QPalette palette = given.resolveMask() ? given : QApplication::palette();
  switch (color) {
    case clWindow:
      return palette.color(QPalette::Base);
    case clWindowText:
      return palette.color(QPalette::Text);
    case clBtnFace:
      return palette.color(QPalette::Window);
    case clBtnText:
      return palette.color(QPalette::ButtonText);
    case clInfoBk:
      return QColor(255, 255, 225);  // the desktop's tool-tip yellow, the same on every style
    case clInfoText:
      return palette.color(QPalette::ToolTipText);
    case clHighlight:
      return palette.color(QPalette::Highlight);
    case clHighlightText:
      return palette.color(QPalette::HighlightedText);
    case clGrayText:
      return palette.color(QPalette::Disabled, QPalette::Text);
    default:
      return palette.color(QPalette::Window);
  }
}

QFont toQFont(const TFont& font, const QFont& base) {
  QFont result = base;
  const TFont standard;
  if (font.Name != standard.Name && font.Charset != TFontCharset::SYMBOL_CHARSET)
    result.setFamily(font.Name);
  // The size is scaled in proportion, not copied: with a standard size of 8 and a 9-point base, a
  // model size of 16 gives 9 * 16 / 8 = 18 points. Zero and negative sizes keep the base size.
  if (font.Size != standard.Size && font.Size > 0)
    result.setPointSizeF(base.pointSizeF() * font.Size / standard.Size);
  result.setBold(font.Bold);
  result.setItalic(font.Italic);
  return result;
}

namespace {

void drawLamp(QPainter& p, int size, const QColor& centre) {
  p.fillRect(0, 0, size, size, QColor(128, 128, 0));
  // At size 20 the bevelled ring is 16 wide starting at 2, and the lamp inside it is inset 2.4
  // more, which leaves it 11.2 wide.
  const QRectF ring(size * 0.1, size * 0.1, size * 0.8, size * 0.8);
  QLinearGradient bevel(ring.topLeft(), ring.bottomRight());
  bevel.setColorAt(0, Qt::white);
  bevel.setColorAt(1, QColor(64, 64, 64));
  p.setPen(Qt::NoPen);
  p.setBrush(bevel);
  p.drawEllipse(ring);
  p.setBrush(centre);
  p.drawEllipse(ring.adjusted(size * 0.12, size * 0.12, -size * 0.12, -size * 0.12));
}

// The tool-bar and navigator pictures are SVG files (shell/icons, a resource); the names the
// model uses for each.
QString iconFile(const QString& key) {
  static const QHash<QString, QString> aliases = {
      {QStringLiteral("confirma"), QStringLiteral("confirmar")},
      {QStringLiteral("cancela"), QStringLiteral("cancelar")},
      {QStringLiteral("filtrar"), QStringLiteral("filtro")},
      {QStringLiteral("pesquisa"), QStringLiteral("pesquisar")}};
  const QString path = QStringLiteral(":/rqm/icons/%1.svg").arg(aliases.value(key, key));
  // An empty path tells callers that no SVG exists and that they must draw the picture themselves.
  return QFile::exists(path) ? path : QString();
}

QPixmap renderedSvg(const QString& file, int size, qreal devicePixelRatio) {
  // Size 20 at ratio 2 gives 40 by 40 real pixels. The ratio is set only after painting, so the
  // SVG fills them all and the result still counts as 20 wide.
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  QSvgRenderer(file).render(&p);
  p.end();
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

}  // namespace

QPixmap modelPixmap(const QString& name, int size) {
  const QString key = name.toLower();
  if (const QString file = iconFile(key); !file.isEmpty()) return renderedSvg(file, size, 1);
  // The situation lamps and the neutral square are drawn.
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  QPen pen(QColor(40, 40, 40), qMax(1.5, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);

  // The colour word may stand anywhere in the name, and the first match in this order wins.
  if (key.contains(QLatin1String("amarelo"))) {
    drawLamp(p, size, QColor(255, 255, 0));
  } else if (key.contains(QLatin1String("verde"))) {
    drawLamp(p, size, QColor(0, 192, 0));
  } else if (key.contains(QLatin1String("cinza"))) {
    drawLamp(p, size, QColor(160, 160, 160));
  } else if (key.contains(QLatin1String("azul"))) {
    drawLamp(p, size, QColor(0, 64, 255));
  } else {
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
  }
  return pixmap;
}

QIcon modelIcon(const QString& name, int size) {
  const QString file = iconFile(name.toLower());
  if (file.isEmpty()) return QIcon(modelPixmap(name, size));
  QIcon icon;
  // One pixmap for plain screens and one for double density, so that Qt need not enlarge the small
  // one.
  for (const qreal ratio : {1.0, 2.0})
    icon.addPixmap(renderedSvg(file, size, ratio));
  return icon;
}

QPixmap bitmapPixmap(const TBitmap& bitmap, std::optional<TColor> transparent) {
  if (bitmap.IsEmpty()) return {};
  QImage image(bitmap.Width, bitmap.Height, QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.Height; ++y)
    for (int x = 0; x < bitmap.Width; ++x) {
      const TColor color = bitmap.Pixel(x, y);
      // The comparison is between model colours, before conversion, so a system colour that merely
      // looks the same stays opaque.
      image.setPixelColor(
          x, y, transparent && color == *transparent ? QColor(Qt::transparent) : toQColor(color));
    }
  return QPixmap::fromImage(image);
}

QPixmap imagePixmap(const TImage& image, int size) {
  const TBitmap& bitmap = image.Bitmap();
  if (bitmap.IsEmpty()) return modelPixmap(image.Picture(), size);
  std::optional<TColor> transparent;
  // Rows count from the top, so a bitmap 16 high is sampled at row 15.
  if (image.Transparent) transparent = bitmap.Pixel(0, bitmap.Height - 1);
  return bitmapPixmap(bitmap, transparent);
}

Qt::Alignment qtAlignment(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taRightJustify:
      return Qt::AlignRight;
    case TAlignment::taCenter:
      return Qt::AlignHCenter;
    case TAlignment::taLeftJustify:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace rqm::shell
