/*
 * Drives the desktop frame inside the benchmark process and times single key presses in its filter
 * dialog. The steps are chained on Qt's event loop: a queued call opens the module, the dialog
 * hook recognises the filter form, and a delayed timer types into it, cancels it and ends the
 * loop. Hook and timer reach the waiting function's locals by reference, so they may only run
 * while that function is still inside its loop.
 */
#include "bench/web/DesktopKeys.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/db/dtmDBGeral.h"
#include "host/forms/TApplication.h"
#include "host/forms/TfrmFiltroPadrao.h"
#include "host/forms/UserInterfacePort.h"
#include "host/services/Ambiente.h"
#include "host/services/PackageLoader.h"
#include "shell/FormView.h"
#include "shell/MainWindow.h"
#include "shell/OffThreadCalls.h"
#include "shell/QtUserInterface.h"
#include "shell/ShellSettings.h"

namespace rqm::bench {

namespace {

// Searches all descendants, not just direct children. Returns null for a dialog without a form
// view, such as a message box, so callers must check.
shell::FormView* formViewIn(QWidget& widget) {
  for (QWidget* child : widget.findChildren<QWidget*>())
    if (auto* view = dynamic_cast<shell::FormView*>(child)) return view;
  return nullptr;
}

// One key, pressed and let go on `widget` as the window system delivers it, then the view's
// pending repaint done: the desktop's counterpart of a page's operation and its changes drawn.
double press(QWidget& widget, int key, const QString& text) {
  QElapsedTimer clock;
  clock.start();
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &up);
  QCoreApplication::processEvents();
  // Nanoseconds to microseconds: 2,500,000 ns comes back as 2500.
  return double(clock.nsecsElapsed()) / 1000;
}

}  // namespace

std::vector<double> desktopKeyPresses(const QString& package, const QString& databaseUrl,
                                      int appServerPort, int keys, int pauseMs) {
  QLocale::setDefault(shell::screenLocale({}));
  shell::QtUserInterface ui;
  UserInterfaceScope port(ui);
  shell::installOffThreadCalls();
  dtmDBGeral::OpenShared(databaseUrl);
  Ambiente::Settings a;
  a.operador = QStringLiteral("ADMIN");
  a.nomeOperador = QStringLiteral("Administrador");
  a.senha = QStringLiteral("admin-demo");
  a.filiProc = QStringLiteral("0001");
  a.webURL = QStringLiteral("127.0.0.1");
  a.webPort = appServerPort;
  a.productMask = QStringLiteral("99.99.999;0;_");
  Ambiente::Configure(a);

  std::vector<double> times;
  // Declared outside the block below so that the window built on it is destroyed before the
  // package is unloaded.
  PackageLoader loader(package);
  {
    shell::MainWindow window(loader, ui);
    ui.setFormHost(&window);
    ui.setMainWindow(&window);
    window.resize(1280, 800);
    window.show();
    loader.load();
    ui.onDialogShown = [&](QDialog& dialog) {
      shell::FormView* view = formViewIn(dialog);
      auto* filter = view ? dynamic_cast<TfrmFiltroPadrao*>(&view->form()) : nullptr;
      if (!filter) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
          fprintf(stderr, "desktop: %s\n", qPrintable(box->text()));
        dialog.reject();
        return;
      }
      // The dialog is the timer's context, so the call is dropped if the dialog is destroyed
      // within the 300 ms. The two pointers are captured by copy because they are locals of the
      // hook, which has returned by then.
      QTimer::singleShot(300, &dialog, [&, view, filter] {
        auto* field = dynamic_cast<TControl*>(filter->FindComponent(QStringLiteral("depDeSol")));
        QWidget* widget = field ? view->widgetOf(field) : nullptr;
        if (widget) {
          field->UserFocus();
          QCoreApplication::processEvents();
          for (int k = 0; k < keys; ++k) {
            // Even presses type "1" and odd ones erase it, so the text stays short: 40 keys make
            // 20 of each.
            times.push_back(k % 2 ? press(*widget, Qt::Key_Backspace, QStringLiteral("\b"))
                                  : press(*widget, Qt::Key_1, QStringLiteral("1")));
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
          }
        } else {
          fprintf(stderr, "desktop: no date field in the filter dialog\n");
        }
        // Nobody is there to answer a dialog that the cancel click might raise, so from here on
        // such a dialog is rejected at once.
        ui.onDialogShown = [](QDialog& d) { d.reject(); };
        filter->sbtCancela->UserClick();
        QTimer::singleShot(0, [] { QApplication::exit(0); });
      });
    };
    // Queued so that the module opens with the main loop already running; an exit call made before
    // exec has no effect.
    QTimer::singleShot(0, &window, [&window] { window.openModule(); });
    QApplication::exec();
    ui.onDialogShown = nullptr;
    ui.setFormHost(nullptr);
    ui.setMainWindow(nullptr);
  }
  // Forms go while the package is still loaded, because the destructor of a form class defined
  // there needs its code.
  Application().DestroyAllForms();
  loader.unload();
  shell::removeOffThreadCalls();
  dtmDBGeral::CloseShared();
  return times;
}

}  // namespace rqm::bench
