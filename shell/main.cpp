// rqm-host: the desktop shell. Reads its settings, optionally starts the demo, logs the operator
// in, opens the frame and loads the module's package.
#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "host/data/Exceptions.h"
#include "host/db/dtmDBGeral.h"
#include "host/forms/TApplication.h"
#include "host/services/PackageLoader.h"
#include "shell/DemoSession.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "shell/OffThreadCalls.h"
#include "shell/QtUserInterface.h"
#include "shell/ScreenshotRun.h"
#include "shell/ShellSettings.h"

namespace {

using namespace rqm::shell;

bool hasDisplay() {
  return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// The demo's values for everything the settings left open.
void fillDemoDefaults(ShellSettings& settings, const DemoSession& demo) {
  Ambiente::Settings& a = settings.ambiente;
  a.webURL = QStringLiteral("127.0.0.1");
  a.webPort = demo.port();
  if (a.filiProc.isEmpty()) a.filiProc = QStringLiteral("0001");
  if (a.productMask.isEmpty()) a.productMask = QStringLiteral("99.99.999;0;_");
  settings.databaseUrl = demo.databaseUrl();
}

// The operator: the given one (checked against the registered ones when there are any), or the
// one chosen on the log-in dialog. The demo's dialog asks for the password and checks it with
// the server; without a person the demo signs in with the demo operator's documented password.
// False when the person left the log-in.
bool logIn(ShellSettings& settings, bool unattended) {
  const QList<OperatorEntry> operators = registeredOperators();
  Ambiente::Settings& a = settings.ambiente;
  if (!settings.operatorGiven && unattended && !operators.isEmpty()) {
    a.operador = operators.first().code;
    for (const OperatorEntry& op : operators)
      if (op.code == QLatin1String("ADMIN")) a.operador = op.code;
    settings.operatorGiven = true;
  }
  const bool asksPassword = settings.demo && !unattended;
  if (settings.operatorGiven) {
    const auto registered =
        std::find_if(operators.begin(), operators.end(),
                     [&](const OperatorEntry& op) { return op.code == a.operador; });
    if (registered == operators.end() && !operators.isEmpty())
      throw Exception(QStringLiteral("Operator %1 is not registered in %2.")
                          .arg(a.operador, settings.databaseUrl));
    if (registered != operators.end() && a.nomeOperador.isEmpty())
      a.nomeOperador = registered->name;
    if (!asksPassword) {
      // The demo operators' passwords are their codes in lower case followed by "-demo".
      if (settings.demo && a.senha.isEmpty())
        a.senha = a.operador.toLower() + QStringLiteral("-demo");
      return true;
    }
  }
  if (operators.isEmpty())
    throw Exception(QStringLiteral("No operator: give --operator or Operador in the INI file."));
  LoginDialog login(operators, settings.operatorGiven ? a.operador : QString(),
                    [&a](const QString& code, const QString& password) {
                      return signInCheck(a.webURL, a.webPort, code, password);
                    });
  if (login.exec() != QDialog::Accepted) return false;
  a.operador = login.chosen().code;
  a.nomeOperador = login.chosen().name;
  a.senha = login.password();
  return true;
}

int run(QApplication& app, ShellSettings settings) {
  // One locale for dates and amounts alike, in and out of the demo.
  QLocale::setDefault(screenLocale(settings.locale));
  QtUserInterface ui;
  rqm::UserInterfaceScope port(ui);
  installOffThreadCalls();
  struct Cleanup {
    ~Cleanup() {
      removeOffThreadCalls();
      dtmDBGeral::CloseShared();
    }
  } cleanup;

  std::unique_ptr<DemoSession> demo;
  if (settings.demo) {
    demo = std::make_unique<DemoSession>(settings.demoDir, settings.resetDemo);
    demo->start();
    fillDemoDefaults(settings, *demo);
    fprintf(stderr, "rqm-host demo: database %s, application server on 127.0.0.1:%d\n",
            qPrintable(demo->databasePath()), demo->port());
  } else if (!settings.databaseUrl.isEmpty()) {
    dtmDBGeral::OpenShared(settings.databaseUrl);
  }
  const bool unattended = !settings.screenshotFile.isEmpty();
  if (!logIn(settings, unattended)) return 0;
  Ambiente::Configure(settings.ambiente);

  rqm::PackageLoader package(settings.packagePath);
  int code = 0;
  {
    MainWindow window(package, ui);
    ui.setFormHost(&window);
    ui.setMainWindow(&window);
    const Ambiente::Settings& a = settings.ambiente;
    window.setStatus(QStringLiteral("Operador %1 (%2) · Filial %3 · Servidor %4:%5")
                         .arg(a.operador, a.nomeOperador, a.filiProc, a.webURL)
                         .arg(a.webPort));
    window.show();
    try {
      package.load();
    } catch (const Exception& e) {
      window.moduleAction()->setEnabled(false);
      if (unattended) {
        fprintf(stderr, "rqm-host: %s\n", qPrintable(e.Message()));
        return 1;
      }
      ui.showError(e.Message());
    }
    std::unique_ptr<ScreenshotRun> screenshot;
    if (unattended) {
      screenshot = std::make_unique<ScreenshotRun>(window, ui, settings.screenshotFile);
      screenshot->start();
    }
    if (package.isLoaded() && (settings.demo || unattended))
      QTimer::singleShot(0, &window, [&window] { window.openModule(); });
    code = app.exec();
    ui.onDialogShown = nullptr;
    ui.setFormHost(nullptr);
    ui.setMainWindow(nullptr);
  }
  // The module's forms hold its code: they go before the package is unloaded.
  Application().DestroyAllForms();
  package.unload();
  return code;
}

void nameTheApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("rqm-host"));
  QCoreApplication::setOrganizationName(QStringLiteral("rqm"));
  QCoreApplication::setApplicationVersion(QStringLiteral(RQM_VERSION));
}

// --help and --version need no display: they are answered before the desktop is opened.
bool onlyAsksForText(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "--help-all" ||
        argument == "--version" || argument == "-v")
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (onlyAsksForText(argc, argv)) {
    QCoreApplication app(argc, argv);
    nameTheApplication();
    try {
      parseShellCommandLine(app.arguments());
      return 0;
    } catch (const Exception& e) {
      fprintf(stderr, "rqm-host: %s\n", qPrintable(e.Message()));
      return 2;
    }
  }
  if (!hasDisplay()) {
    fprintf(stderr,
            "rqm-host: there is no display (DISPLAY is not set). Run it on a desktop, or start\n"
            "  bash scripts/demo.sh, which runs it under a virtual X server and saves a\n"
            "  screenshot, or set QT_QPA_PLATFORM=offscreen together with --screenshot FILE.\n");
    return 2;
  }
  QApplication app(argc, argv);
  nameTheApplication();
  QApplication::setApplicationDisplayName(QStringLiteral("Suprimentos"));
  try {
    ShellSettings settings = parseShellCommandLine(app.arguments());
    if (settings.helpShown) return 0;
    return run(app, std::move(settings));
  } catch (const Exception& e) {
    fprintf(stderr, "rqm-host: %s\n", qPrintable(e.Message()));
    return 2;
  }
}
