#include "shell/ModelStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "host/forms/TImage.h"

namespace rqm::shell {

QColor toQColor(TColor color, const QPalette& given) {
  if (!rqm::isSystemColor(color))
    return QColor(rqm::redOf(color), rqm::greenOf(color), rqm::blueOf(color));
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
  if (font.Size != standard.Size && font.Size > 0)
    result.setPointSizeF(base.pointSizeF() * font.Size / standard.Size);
  result.setBold(font.Bold);
  result.setItalic(font.Italic);
  return result;
}

namespace {

void drawLamp(QPainter& p, int size, const QColor& centre) {
  p.fillRect(0, 0, size, size, QColor(128, 128, 0));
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

void drawTriangle(QPainter& p, const QRectF& r, bool pointsRight) {
  QPainterPath path;
  if (pointsRight) {
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right(), r.center().y());
    path.lineTo(r.left(), r.bottom());
  } else {
    path.moveTo(r.right(), r.top());
    path.lineTo(r.left(), r.center().y());
    path.lineTo(r.right(), r.bottom());
  }
  path.closeSubpath();
  p.drawPath(path);
}

}  // namespace

QPixmap modelPixmap(const QString& name, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  const QString key = name.toLower();
  QPen pen(QColor(40, 40, 40), qMax(1.5, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);

  if (key.contains(QLatin1String("amarelo"))) {
    drawLamp(p, size, QColor(255, 255, 0));
  } else if (key.contains(QLatin1String("verde"))) {
    drawLamp(p, size, QColor(0, 192, 0));
  } else if (key.contains(QLatin1String("cinza"))) {
    drawLamp(p, size, QColor(160, 160, 160));
  } else if (key.contains(QLatin1String("azul"))) {
    drawLamp(p, size, QColor(0, 64, 255));
  } else if (key == QLatin1String("incluir")) {
    p.setPen(QPen(QColor(0, 128, 0), s / 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s / 2, s * 0.2), QPointF(s / 2, s * 0.8));
    p.drawLine(QPointF(s * 0.2, s / 2), QPointF(s * 0.8, s / 2));
  } else if (key == QLatin1String("alterar")) {
    p.setPen(QPen(QColor(160, 100, 0), s / 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.25, s * 0.75), QPointF(s * 0.75, s * 0.25));
    p.setPen(pen);
    p.drawLine(QPointF(s * 0.15, s * 0.85), QPointF(s * 0.3, s * 0.82));
  } else if (key == QLatin1String("excluir") || key == QLatin1String("fechar")) {
    p.setPen(QPen(QColor(192, 0, 0), s / 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
    p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
    if (key == QLatin1String("fechar")) {
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
    }
  } else if (key == QLatin1String("confirmar") || key == QLatin1String("confirma")) {
    p.setPen(QPen(QColor(0, 140, 0), s / 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF(
        {QPointF(s * 0.2, s * 0.55), QPointF(s * 0.42, s * 0.78), QPointF(s * 0.82, s * 0.25)}));
  } else if (key == QLatin1String("cancelar") || key == QLatin1String("cancela")) {
    p.setPen(QPen(QColor(192, 0, 0), s / 8));
    p.drawEllipse(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
    p.drawLine(QPointF(s * 0.3, s * 0.7), QPointF(s * 0.7, s * 0.3));
  } else if (key == QLatin1String("verificar")) {
    p.setPen(QPen(QColor(0, 90, 170), s / 8, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), 30 * 16, 280 * 16);
    p.setBrush(QColor(0, 90, 170));
    drawTriangle(p, QRectF(s * 0.62, s * 0.12, s * 0.25, s * 0.25), true);
  } else if (key == QLatin1String("email")) {
    p.setBrush(QColor(250, 250, 230));
    p.drawRect(QRectF(s * 0.12, s * 0.25, s * 0.76, s * 0.5));
    p.drawPolyline(QPolygonF(
        {QPointF(s * 0.12, s * 0.25), QPointF(s * 0.5, s * 0.55), QPointF(s * 0.88, s * 0.25)}));
  } else if (key == QLatin1String("imprimir")) {
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(QRectF(s * 0.15, s * 0.4, s * 0.7, s * 0.35));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(s * 0.3, s * 0.15, s * 0.4, s * 0.25));
  } else if (key == QLatin1String("ajuda")) {
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(int(s * 0.8));
    p.setFont(f);
    p.setPen(QColor(0, 70, 160));
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
  } else if (key == QLatin1String("salvar")) {
    p.setBrush(QColor(60, 90, 160));
    p.drawRect(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(s * 0.3, s * 0.15, s * 0.4, s * 0.25));
  } else if (key == QLatin1String("carregar")) {
    p.setBrush(QColor(230, 190, 80));
    p.drawRect(QRectF(s * 0.12, s * 0.3, s * 0.76, s * 0.5));
    p.drawRect(QRectF(s * 0.12, s * 0.2, s * 0.3, s * 0.1));
  } else if (key == QLatin1String("filtro") || key == QLatin1String("filtrar")) {
    p.setBrush(QColor(70, 130, 200));
    p.drawPolygon(QPolygonF({QPointF(s * 0.12, s * 0.18), QPointF(s * 0.88, s * 0.18),
                             QPointF(s * 0.58, s * 0.52), QPointF(s * 0.58, s * 0.85),
                             QPointF(s * 0.42, s * 0.75), QPointF(s * 0.42, s * 0.52)}));
  } else if (key == QLatin1String("pesquisa") || key == QLatin1String("pesquisar")) {
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.45, s * 0.45));
    p.setPen(QPen(QColor(40, 40, 40), s / 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.55, s * 0.55), QPointF(s * 0.85, s * 0.85));
  } else if (key == QLatin1String("primeiro") || key == QLatin1String("ultimo")) {
    const bool right = key == QLatin1String("ultimo");
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    drawTriangle(p, QRectF(s * 0.3, s * 0.25, s * 0.4, s * 0.5), right);
    p.drawRect(QRectF(right ? s * 0.72 : s * 0.18, s * 0.25, s * 0.1, s * 0.5));
  } else if (key == QLatin1String("anterior") || key == QLatin1String("proximo")) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    drawTriangle(p, QRectF(s * 0.3, s * 0.25, s * 0.4, s * 0.5), key == QLatin1String("proximo"));
  } else {
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
  }
  return pixmap;
}

QIcon modelIcon(const QString& name, int size) {
  QIcon icon(modelPixmap(name, size));
  return icon;
}

QPixmap bitmapPixmap(const TBitmap& bitmap, std::optional<TColor> transparent) {
  if (bitmap.IsEmpty()) return {};
  QImage image(bitmap.Width, bitmap.Height, QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.Height; ++y)
    for (int x = 0; x < bitmap.Width; ++x) {
      const TColor color = bitmap.Pixel(x, y);
      image.setPixelColor(
          x, y, transparent && color == *transparent ? QColor(Qt::transparent) : toQColor(color));
    }
  return QPixmap::fromImage(image);
}

QPixmap imagePixmap(const TImage& image, int size) {
  const TBitmap& bitmap = image.Bitmap();
  if (bitmap.IsEmpty()) return modelPixmap(image.Picture(), size);
  std::optional<TColor> transparent;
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
