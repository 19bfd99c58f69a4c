// The multi-document frame: the module's menu entry, the forms it shows as child windows, and
// a status line with who works where.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include "shell/QtUserInterface.h"

class QMdiArea;
class QMdiSubWindow;
class QAction;
class QLabel;

namespace rqm {
class PackageLoader;
}

namespace rqm::shell {

class FormView;

class MainWindow : public QMainWindow, public FormHost {
 public:
  MainWindow(PackageLoader& package, QtUserInterface& ui);
  // Closing the frame closes its forms first; a form that refuses keeps it open.
  ~MainWindow() override;

  QMdiArea* mdiArea() const { return mdi_; }
  QAction* moduleAction() const { return moduleAction_; }
  // The view of a form shown in the frame.
  FormView* viewOf(const TForm& form) const;
  QList<TForm*> shownForms() const;
  // The menu entry of the module: runs IniProc; a failure is shown.
  void openModule();
  void setStatus(const QString& text);
  QString status() const;

  void showForm(TForm& form) override;
  void hideForm(TForm& form) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  PackageLoader& package_;
  QtUserInterface& ui_;
  QMdiArea* mdi_;
  QAction* moduleAction_;
  QLabel* status_ = nullptr;
  QHash<const TForm*, QPointer<QMdiSubWindow>> windows_;
  bool showingForm_ = false;
};

}  // namespace rqm::shell
