// The demo without a person: confirms the filter dialog as it opens, waits until the list of a
// maintenance screen shows, saves the main window as a PNG (and the form page and the filter
// dialog next to it), then quits.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace rqm::shell {

class MainWindow;
class QtUserInterface;

class ScreenshotRun : public QObject {
 public:
  ScreenshotRun(MainWindow& window, QtUserInterface& ui, QString file);
  void start();

  // FILE-form.png and FILE-filter.png beside FILE.png.
  QString companionFile(const QString& suffix) const;

 private:
  void poll();
  void save(QWidget& widget, const QString& file);
  void finish(int code);

  MainWindow& window_;
  QtUserInterface& ui_;
  QString file_;
  QTimer poll_;
  QElapsedTimer elapsed_;
  bool listSaved_ = false;
  bool failed_ = false;  // an error was shown: the run cannot show the list
};

}  // namespace rqm::shell
