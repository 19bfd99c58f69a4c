// The busy animation: a veil over a window with a turning mark. It takes the window's mouse
// while it is shown; the keys are held back by the remote-call runner.
#pragma once

#include <QTimer>
#include <QWidget>

namespace rqm::shell {

class BusyIndicator : public QWidget {
 public:
  explicit BusyIndicator(QWidget* window);
  void start();
  void stop();
  int frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTimer timer_;
  int frame_ = 0;
};

}  // namespace rqm::shell
