#include "shell/MainWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

#include "host/data/Exceptions.h"
#include "host/forms/TForm.h"
#include "host/services/PackageLoader.h"
#include "shell/FormView.h"
#include "shell/OffThreadCalls.h"

namespace rqm::shell {

namespace {

// A child window of the frame: closing it asks its form to close, which only hides it.
class FormSubWindow : public QMdiSubWindow {
 public:
  explicit FormSubWindow(TForm& form) : form_(form) {
    setObjectName(form.Name());
    view_ = new FormView(form, this);
    setWidget(view_);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(form.Caption());
    connect(view_, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
  }
  FormView* view() const { return view_; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    form_.Dispatch([this] { form_.Close(); });
  }

 private:
  TForm& form_;
  FormView* view_;
};

}  // namespace

MainWindow::MainWindow(PackageLoader& package, QtUserInterface& ui)
    : package_(package), ui_(ui), mdi_(new QMdiArea(this)) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(applicationTitle());
  mdi_->setObjectName(QStringLiteral("mdiArea"));
  mdi_->setBackground(QColor(96, 112, 128));
  setCentralWidget(mdi_);

  QMenu* modules = menuBar()->addMenu(QStringLiteral("Mó&dulos"));
  moduleAction_ = modules->addAction(QStringLiteral("&Solicitação de Suprimento (RQM00500)"));
  moduleAction_->setObjectName(QStringLiteral("mnuRqm00500"));
  connect(moduleAction_, &QAction::triggered, this, [this] { openModule(); });
  modules->addSeparator();
  QAction* quit = modules->addAction(QStringLiteral("Sai&r"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(quit, &QAction::triggered, this, &QWidget::close);

  QMenu* windows = menuBar()->addMenu(QStringLiteral("&Janela"));
  connect(windows->addAction(QStringLiteral("&Cascata")), &QAction::triggered, mdi_,
          &QMdiArea::cascadeSubWindows);
  connect(windows->addAction(QStringLiteral("&Lado a lado")), &QAction::triggered, mdi_,
          &QMdiArea::tileSubWindows);

  // A person switching between child windows activates their forms.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
    // A form being shown activates itself, after its focus is set.
    if (!window || showingForm_) return;
    for (auto it = windows_.begin(); it != windows_.end(); ++it)
      if (it.value() == window) {
        // Not in the middle of a remote call: the form's activation is a handler of its own.
        runWhenNoCallWaits(window, [form = const_cast<TForm*>(it.key())] {
          if (form->Visible() && !form->Active()) form->Activate();
        });
      }
  });
  resize(1100, 760);
}

MainWindow::~MainWindow() {
  // The views go before the forms they show.
  for (const QPointer<QMdiSubWindow>& window : windows_)
    delete window;
}

FormView* MainWindow::viewOf(const TForm& form) const {
  QMdiSubWindow* window = windows_.value(&form);
  return window ? static_cast<FormSubWindow*>(window)->view() : nullptr;
}

QList<TForm*> MainWindow::shownForms() const {
  QList<TForm*> forms;
  for (auto it = windows_.begin(); it != windows_.end(); ++it)
    if (it.value() && it.value()->isVisible()) forms.append(const_cast<TForm*>(it.key()));
  return forms;
}

void MainWindow::openModule() {
  try {
    package_.iniProc();
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    ui_.showError(e.Message());
  } catch (const std::exception& e) {
    ui_.showError(QString::fromLocal8Bit(e.what()));
  }
}

void MainWindow::setStatus(const QString& text) {
  // A permanent part of the bar: a menu's tips pass over it without wiping it.
  if (!status_) {
    status_ = new QLabel(statusBar());
    status_->setObjectName(QStringLiteral("status"));
    statusBar()->addWidget(status_, 1);
  }
  status_->setText(text);
}

QString MainWindow::status() const {
  return status_ ? status_->text() : QString();
}

void MainWindow::showForm(TForm& form) {
  showingForm_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{showingForm_};
  QPointer<QMdiSubWindow>& window = windows_[&form];
  if (!window) {
    window = new FormSubWindow(form);
    mdi_->addSubWindow(window);
    if (form.Width > 0 && form.Height > 0) window->resize(form.Width, form.Height);
    // The frame's whole client area, the way an operator works with one screen; its pages
    // scroll where the frame is smaller than the form.
    window->showMaximized();
  }
  window->show();
  window->raise();
  mdi_->setActiveSubWindow(window);
  static_cast<FormSubWindow*>(window.data())->view()->applyModelFocus();
}

void MainWindow::hideForm(TForm& form) {
  if (QMdiSubWindow* window = windows_.value(&form)) window->hide();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Each open form closes as its own close box would close it; one that refuses (pending
  // changes the person wants to keep) keeps the frame open.
  for (TForm* form : shownForms()) {
    form->Dispatch([form] { form->Close(); });
    if (form->Visible()) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

}  // namespace rqm::shell
