/*
 * Runs the program unattended through two callbacks that share listSaved_ and failed_: a hook on
 * each dialog shown, and a timer that polls the main window. The hook confirms the filter form and
 * rejects other dialogs. Once a filled list is up, the run saves it, turns to the form page, saves
 * that and quits with 0; an error box or the time limit ends it with 1.
 */
#include "shell/ScreenshotRun.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

#include "host/forms/TfrmFiltroPadrao.h"
#include "host/forms/TfrmPadrao.h"
#include "shell/FormView.h"
#include "shell/MainWindow.h"
#include "shell/OffThreadCalls.h"
#include "shell/QtUserInterface.h"

namespace rqm::shell {

namespace {
constexpr int kPollMs = 100;
constexpr int kSettleMs = 400;
constexpr int kGiveUpMs = 30000;

FormView* formViewIn(QWidget& widget) {
  for (QWidget* child : widget.findChildren<QWidget*>())
    if (auto* view = dynamic_cast<FormView*>(child)) return view;
  return nullptr;
}
}  // namespace

ScreenshotRun::ScreenshotRun(MainWindow& window, QtUserInterface& ui, QString file)
    : window_(window), ui_(ui), file_(std::move(file)) {}

// Keeps the folder and inner dots: out/list.v1.png with suffix form gives out/list.v1-form.png.
QString ScreenshotRun::companionFile(const QString& suffix) const {
  const QFileInfo info(file_);
  return info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + suffix +
                             QStringLiteral(".png"));
}

void ScreenshotRun::start() {
  ui_.onDialogShown = [this](QDialog& dialog) {
    if (FormView* view = formViewIn(dialog)) {
      if (auto* filter = dynamic_cast<TfrmFiltroPadrao*>(&view->form())) {
        // The delay lets the dialog paint before it is grabbed. With the dialog as context, the
        // call is dropped if the dialog is destroyed first.
        QTimer::singleShot(kSettleMs, &dialog, [this, &dialog, filter] {
          save(dialog, companionFile(QStringLiteral("filter")));
          filter->sbtConfirma->UserClick();
        });
        return;
      }
    }
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      fprintf(stderr, "rqm-host: %s\n", qPrintable(box->text()));
      // Only noted here; the next free poll ends the run.
      if (box->icon() == QMessageBox::Critical) failed_ = true;
    }
    dialog.reject();
  };
  elapsed_.start();
  connect(&poll_, &QTimer::timeout, this, [this] { poll(); });
  poll_.start(kPollMs);
}

void ScreenshotRun::poll() {
  // Ticks under a modal dialog or a pending remote call test neither the list nor the time limit.
  if (QApplication::activeModalWidget() || remoteCallInProgress()) return;
  if (failed_ || elapsed_.elapsed() > kGiveUpMs) {
    if (!failed_)
      fprintf(stderr, "rqm-host: the list did not show within %d s\n", kGiveUpMs / 1000);
    save(window_, file_);
    finish(1);
    return;
  }
  for (TForm* form : window_.shownForms()) {
    auto* screen = dynamic_cast<TfrmPadrao*>(form);
    if (!screen || screen->dbgPadrao->RowCount() == 0 || listSaved_) continue;
    if (screen->pgcPadrao->ActivePage() != screen->tshFolhaDados) continue;
    listSaved_ = true;
    poll_.stop();
    // Polling stays stopped from here on unless a remote call sends the run back to it.
    QTimer::singleShot(kSettleMs, this, [this, screen] {
      save(window_, file_);
      // As a person would, once no remote call waits.
      if (remoteCallInProgress()) {
        // The next successful poll saves the list again over the same file; elapsed_ keeps
        // counting.
        listSaved_ = false;
        poll_.start(kPollMs);
        return;
      }
      screen->pgcPadrao->UserSelectPage(screen->tshFormulario);
      QTimer::singleShot(kSettleMs, this, [this] {
        save(window_, companionFile(QStringLiteral("form")));
        finish(0);
      });
    });
    return;
  }
}

void ScreenshotRun::save(QWidget& widget, const QString& file) {
  if (widget.grab().save(file, "PNG"))
    fprintf(stdout, "screenshot: %s\n", qPrintable(QFileInfo(file).absoluteFilePath()));
  else
    fprintf(stderr, "rqm-host: could not write %s\n", qPrintable(file));
  fflush(stdout);
}

void ScreenshotRun::finish(int code) {
  // The hook captures this, so it must not outlive the run.
  ui_.onDialogShown = nullptr;
  QApplication::exit(code);
}

}  // namespace rqm::shell
