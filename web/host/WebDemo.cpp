/*
 * Starts the application server on a demo database of its own, and walks a browser through the web
 * pages to save pictures of them. DemoAppServer learns the server's port by polling its log, and
 * stops the server when destroyed. saveDemoScreenshots is separate from it and works on whatever
 * URL it is given. There each key press is followed by a wait for the state it should bring about,
 * because the next input goes to whatever has the focus at that moment.
 */
#include "web/host/WebDemo.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "web/host/DevToolsBrowser.h"

extern char** environ;

namespace rqm::web {

DemoAppServer::DemoAppServer(const QString& program, const QString& demoDir) {
  QDir().mkpath(demoDir);
  const QString database = QDir(demoDir).filePath(QStringLiteral("demo.db"));
  databaseUrl_ = QStringLiteral("sqlite:") + database;
  const QString log = QDir(demoDir).filePath(QStringLiteral("appserver.log"));
  // Removed before the start, so that the polling below cannot pick up the port of an earlier run.
  QFile::remove(log);
  std::vector<std::string> args{program.toStdString(),
                                "--demo",
                                "--database",
                                databaseUrl_.toStdString(),
                                "--listen",
                                "127.0.0.1",
                                "--port",
                                "0",
                                "--mail-spool",
                                QDir(demoDir).filePath(QStringLiteral("mail-spool")).toStdString()};
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Only standard error goes to the log, which is where the listening line is looked for; standard
  // output stays the parent's.
  posix_spawn_file_actions_addopen(&actions, 2, log.toLocal8Bit().constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int failed = ::posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = 0;
    throw std::runtime_error("cannot start " + args[0] + " (--appserver-program names it)");
  }
  // The multiline option lets ^ and $ match at each line, so the announcement is found among other
  // log lines.
  static const QRegularExpression listening(
      QStringLiteral("^rqm-appserver listening on 127\\.0\\.0\\.1:(\\d+)$"),
      QRegularExpression::MultilineOption);
  // Up to 600 rounds of 50 ms, about 30 seconds. Without a match the captured text is empty and
  // converts to 0, which keeps the loop going.
  for (int i = 0; i < 600 && port_ == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QFile file(log);
    if (file.open(QIODevice::ReadOnly))
      port_ = listening.match(QString::fromUtf8(file.readAll())).captured(1).toInt();
    // A server that ends before it listens stops the wait early. It has been reaped by then, so
    // the id is cleared and nothing below signals it.
    if (port_ == 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = 0;
      break;
    }
  }
  if (port_ == 0) {
    // The destructor does not run when a constructor throws, so a server that still runs without
    // having announced a port is stopped here.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    throw std::runtime_error("the demo's application server did not start; see " +
                             log.toStdString());
  }
}

// SIGTERM lets the server shut down in its own way, and the wait for it has no time limit.
DemoAppServer::~DemoAppServer() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

void saveDemoScreenshots(const QString& url, const QString& dir, const QString& chromium) {
  if (!QDir().mkpath(dir)) throw std::runtime_error("cannot make " + dir.toStdString());
  // Declared before the browser and so destroyed after it: Chromium is gone when its profile
  // directory is deleted.
  QTemporaryDir profile;
  DevToolsBrowser browser(chromium, profile.filePath(QStringLiteral("profile")), 1280, 800);
  const auto save = [&](const char* name) {
    // The page draws what the last change told it in its next frame or two.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    QFile file(QDir(dir).filePath(QString::fromLatin1(name)));
    // An empty screenshot writes 0 bytes and therefore counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(browser.screenshot()) <= 0)
      throw std::runtime_error("cannot write " + file.fileName().toStdString());
  };
  // `filter` and `grid` are pieces of script text, built into the conditions below and looked up
  // anew at each evaluation.
  const QString filter =
      QStringLiteral("document.querySelector('[data-form=\"frmFiltroSoliSupri\"]')");
  const QString grid = QStringLiteral(
      "document.querySelector('[data-form=\"frmSoliSupri\"] [data-control=\"dbgPadrao\"]')");

  browser.navigate(url);
  // Waiting for the focus, not just for the field, matters because insertText types into the
  // focused element.
  browser.waitFor(QStringLiteral("document.activeElement?.id === 'signin-operator'"),
                  "the sign-in form");
  browser.insertText(QStringLiteral("admin"));
  browser.press(QStringLiteral("Tab"));
  browser.waitFor(QStringLiteral("document.activeElement?.id === 'signin-password'"),
                  "the password field");
  browser.insertText(QStringLiteral("admin-demo"));
  browser.press(QStringLiteral("Enter"));
  browser.waitFor(
      filter + QStringLiteral(
                   " && document.activeElement?.closest('[data-form=\"frmFiltroSoliSupri\"]')"),
      "the filter dialog");
  save("web-filter-dialog.png");

  browser.press(QStringLiteral("Enter"));  // the dialog's default button: Confirmar
  // Holds once the dialog is gone, the list has at least 4 rows and the list has the focus. While
  // the list is missing, `?.` gives undefined and Number() makes it NaN, which is not >= 4, so the
  // wait goes on.
  browser.waitFor(QStringLiteral("!") + filter + QStringLiteral(" && Number(") + grid +
                      QStringLiteral("?.dataset.rows) >= 4 && document.activeElement === ") + grid,
                  "the list");
  save("web-list-page.png");

  browser.press(QStringLiteral("ArrowDown"));
  // Rows count from 0, so '1' is the second row. Enter acts on the current row and must not be
  // sent before the move has taken effect.
  browser.waitFor(grid + QStringLiteral(".dataset.row === '1'"), "the second row");
  browser.press(QStringLiteral("Enter"));  // opens the row on the form page
  browser.waitFor(QStringLiteral("document.querySelector('[data-page=\"tshFormulario\"]')?."
                                 "getAttribute('aria-selected') === 'true'"),
                  "the form page");
  save("web-form-page.png");
}

}  // namespace rqm::web
