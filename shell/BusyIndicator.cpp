/*
 * Lays a translucent child widget over a window and turns an arc on it. start covers the parent's
 * rectangle, raises and shows the veil and runs an 80 ms timer; each tick advances frame_ and asks
 * for a repaint, where paintEvent turns the count into an angle. stop ends the timer and hides the
 * veil.
 */
#include "shell/BusyIndicator.h"

#include <QEvent>
#include <QPainter>

namespace rqm::shell {

BusyIndicator::BusyIndicator(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("busyIndicator"));
  setAttribute(Qt::WA_NoSystemBackground);
  hide();
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    ++frame_;
    update();
  });
  window->installEventFilter(this);
}

void BusyIndicator::start() {
  setGeometry(parentWidget()->rect());
  raise();
  show();
  timer_.start();
}

void BusyIndicator::stop() {
  timer_.stop();
  hide();
}

bool BusyIndicator::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
    setGeometry(parentWidget()->rect());
  return false;
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(255, 255, 255, 90));
  const QRect box(width() / 2 - 90, height() / 2 - 45, 180, 90);
  p.setPen(QColor(120, 120, 120));
  p.setBrush(QColor(250, 250, 250, 235));
  p.drawRoundedRect(box, 8, 8);
  const QRectF ring(box.center().x() - 16, box.top() + 12, 32, 32);
  p.setPen(QPen(QColor(210, 210, 210), 5));
  p.drawEllipse(ring);
  p.setPen(QPen(QColor(0, 100, 190), 5, Qt::SolidLine, Qt::RoundCap));
  // Qt counts in sixteenths of a degree, counter-clockwise: each frame turns the 100-degree arc 30
  // degrees clockwise, a full turn in 12 frames or 960 ms.
  p.drawArc(ring, -frame_ * 30 * 16, 100 * 16);
  p.setPen(QColor(40, 40, 40));
  p.drawText(QRect(box.left(), box.top() + 50, box.width(), 30), Qt::AlignCenter,
             QStringLiteral("Aguarde..."));
}

}  // namespace rqm::shell
