// rqm-web: the web host. Serves the page, signs operators in through the application server
// and runs every browser session's module in a session process of its own.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "web/host/WebDemo.h"
#include "web/host/WebOptions.h"
#include "web/host/WebServer.h"

#ifndef RQM_WEB_PAGE_SOURCE_DIR
#define RQM_WEB_PAGE_SOURCE_DIR ""
#endif
// Installed (cmake/Install.cmake), the session process and the package lie in a library folder
// of their own, named relative to the program's folder.
#ifndef RQM_WEB_INSTALLED_LIBDIR
#define RQM_WEB_INSTALLED_LIBDIR ""
#endif

namespace {

// Installed, the page lies in ../share/rqm-web/page; in a build tree, in the source tree.
QString defaultPageDir() {
  // Looks for index.html and not just the folder, because WebServer refuses to start without that
  // file.
  const QString installed = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../share/rqm-web/page"));
  if (QFileInfo::exists(installed + QStringLiteral("/index.html"))) return installed;
  return QStringLiteral(RQM_WEB_PAGE_SOURCE_DIR);
}

// The installed file when there is one, else the build tree's.
QString installedOr(const QString& file, const QString& buildTree) {
  // The library folder counts only if the file is really there, so a program run from its build
  // tree falls through to the second path. That path is returned unchecked; a missing file shows
  // when it is used.
  const QString libdir = QStringLiteral(RQM_WEB_INSTALLED_LIBDIR);
  if (!libdir.isEmpty()) {
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).filePath(libdir + u'/' + file);
    if (QFileInfo::exists(installed)) return QDir::cleanPath(installed);
  }
  return QDir(QCoreApplication::applicationDirPath()).filePath(buildTree);
}

// The options that take no value; in a configuration file they are "name = true".
const QStringList kFlags{QStringLiteral("secure-cookie")};

// The arguments with those of the configuration file named by --config in front of the
// others, so that the command line wins: "name = value" a line, the long options' names, '#'
// starting a comment. Empty with a message on standard error when the file cannot be read or a
// line is not of that form (an unknown name is refused by the parser, naming it).
std::optional<QStringList> withConfiguration(QStringList args) {
  // Takes out the first --config, in either spelling, and puts the file's options in its place at
  // the front. With "port = 8280" in the file, "rqm-web --config f --port 9000" becomes "rqm-web
  // --port 8280 --port 9000", and the parser's value() returns the last, 9000. Repeatable options
  // such as --origin add up instead.
  QString file;
  for (qsizetype i = 1; i < args.size(); ++i) {
    // A --config at the very end has no value; it stays in the list for the parser to refuse.
    if (args[i] == u"--config" && i + 1 < args.size()) {
      file = args[i + 1];
      args.remove(i, 2);
      break;
    }
    if (args[i].startsWith(u"--config=")) {
      // Skips the 9 characters of "--config=".
      file = args[i].mid(9);
      args.remove(i);
      break;
    }
  }
  if (file.isEmpty()) return args;
  QFile config(file);
  if (!config.open(QIODevice::ReadOnly | QIODevice::Text)) {
    fprintf(stderr, "rqm-web: cannot read %s: %s\n", qPrintable(file),
            qPrintable(config.errorString()));
    return std::nullopt;
  }
  QStringList fromFile;
  int number = 0;
  while (!config.atEnd()) {
    ++number;
    // Cuts at the first '#' wherever it stands, so "port = 8280 # web" leaves "port = 8280" and no
    // value can contain a '#'.
    const QString line = QString::fromUtf8(config.readLine()).section(u'#', 0, 0).trimmed();
    if (line.isEmpty()) continue;
    // The first '=' divides the line, so a value may hold more of them, as a URL with parameters
    // does. With no '=' the index is -1 and the check below refuses the line, as it does one
    // starting with '='.
    const qsizetype equals = line.indexOf(u'=');
    const QString name = line.left(equals).trimmed(), value = line.mid(equals + 1).trimmed();
    // A file may not name another one, since a single file is read.
    if (equals <= 0 || name == u"config") {
      fprintf(stderr, "rqm-web: %s line %d: not \"option = value\"\n", qPrintable(file), number);
      return std::nullopt;
    }
    // A flag takes no value on the command line: true becomes the bare option, false adds nothing.
    // A flag set in the file therefore cannot be switched off by an argument.
    if (kFlags.contains(name)) {
      if (value == u"true")
        fromFile << QStringLiteral("--") + name;
      else if (value != u"false") {
        fprintf(stderr, "rqm-web: %s line %d: %s is true or false\n", qPrintable(file), number,
                qPrintable(name));
        return std::nullopt;
      }
      continue;
    }
    fromFile << QStringLiteral("--") + name << value;
  }
  // Makes room after the program's name, which has to stay first, then fills the places in the
  // file's order.
  args.insert(1, fromFile.size(), QString());
  for (qsizetype i = 0; i < fromFile.size(); ++i)
    args[1 + i] = fromFile[i];
  return args;
}

}  // namespace

// Exits with 2 when the arguments, the configuration or the start fail, with 1 when the
// screenshots fail, and otherwise with 0. The Qt application object serves paths and arguments;
// the loop that runs is WebServer's, not Qt's.
int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a session process that died must not take the host along
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("rqm-web"));
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Web host of the supply-request screen: one session process per browser "
                     "session, the page over HTTP and a WebSocket."));
  parser.addHelpOption();
  // Its initial values are also the defaults shown by --help, so most defaults are changed in
  // WebOptions alone.
  rqm::web::WebOptions o;
  const QString bin = QCoreApplication::applicationDirPath();
  // Registers an option with a value and returns it; the returned object is the key with which its
  // value is read after parsing.
  auto option = [&parser](const char* name, const char* help, const char* value,
                          const QString& fallback = {}) {
    QCommandLineOption opt(QString::fromLatin1(name), QString::fromUtf8(help),
                           QString::fromLatin1(value), fallback);
    parser.addOption(opt);
    return opt;
  };
  const auto listen = option("listen", "Address to listen on.", "ADDRESS", o.listenAddress);
  const auto port =
      option("port", "Port (0: any free one, printed).", "N", QString::number(o.port));
  const auto origin = option("origin", "An allowed page origin (repeatable).", "ORIGIN");
  const QCommandLineOption secure(QStringLiteral("secure-cookie"),
                                  QStringLiteral("Mark the cookie Secure (behind TLS)."));
  parser.addOption(secure);
  const auto proxy =
      option("trusted-proxy", "A proxy whose X-Real-IP names the browser (repeatable).", "ADDRESS");
  const auto instance =
      option("instance", "This instance's name behind nginx (letters and digits).", "NAME");
  const auto page = option("page-dir", "The page's files.", "DIR");
  const auto session =
      option("session-program", "The session process program.", "FILE",
             installedOr(QStringLiteral("rqm-web-session"), QStringLiteral("rqm-web-session")));
  const auto package = option("package", "The module's package.", "FILE",
                              installedOr(QStringLiteral("libPkg_Rqm00500.so"),
                                          QStringLiteral("../lib/libPkg_Rqm00500.so")));
  // Declared so that --help lists it; withConfiguration() has taken the file's name out before the
  // parser runs.
  parser.addOption(QCommandLineOption(
      QStringLiteral("config"),
      QStringLiteral("Settings \"option = value\", one a line; the command line wins."),
      QStringLiteral("FILE")));
  const auto database = option("database", "The host database URL of the lookups.", "URL");
  const auto server = option("server", "Application server address.", "HOST", o.appServerHost);
  const auto appPort =
      option("app-port", "Application server port.", "N", QString::number(o.appServerPort));
  const auto branch = option("branch", "Processing branch.", "CODE", o.branch);
  const auto branchMode = option("branch-mode", "locked or free.", "MODE", o.branchMode);
  const auto mask = option("product-mask", "Product code mask.", "MASK", o.productMask);
  const auto idle =
      option("idle-seconds", "End sessions idle this long.", "N", QString::number(o.idleSeconds));
  const auto maxSessions =
      option("max-sessions", "Sessions in all.", "N", QString::number(o.maxSessions));
  const auto perOperator = option("max-sessions-per-operator", "Sessions per operator.", "N",
                                  QString::number(o.maxSessionsPerOperator));
  const QCommandLineOption demo(
      QStringLiteral("demo"),
      QStringLiteral("The whole system on this machine: rqm-appserver over the SQLite demo "
                     "database in --demo-dir, started and stopped with rqm-web."));
  parser.addOption(demo);
  const auto demoDir =
      option("demo-dir", "The demo's folder (with --screenshot, a fresh temporary one).", "DIR",
             QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                 .filePath(QStringLiteral("rqm-web-demo")));
  const auto appserverProgram = option("appserver-program", "rqm-appserver, for --demo.", "FILE",
                                       QDir(bin).filePath(QStringLiteral("rqm-appserver")));
  const auto screenshot =
      option("screenshot",
             "With --demo: save the filter dialog, the list page and the form page as headless "
             "Chromium shows them into DIR, then stop.",
             "DIR");
  const auto chromium =
      option("chromium", "The browser for --screenshot.", "FILE", QStringLiteral("chromium"));
  // The file is merged in before parsing, so its options pass the same checks as typed ones.
  // process() itself ends the program on --help or an unknown option.
  const std::optional<QStringList> arguments = withConfiguration(app.arguments());
  if (!arguments) return 2;
  parser.process(*arguments);

  o.listenAddress = parser.value(listen);
  o.port = parser.value(port).toInt();
  o.allowedOrigins = parser.values(origin);
  o.secureCookie = parser.isSet(secure);
  o.trustedProxies = parser.values(proxy);
  o.instance = parser.value(instance);
  // The name goes in front of the session id in the cookie, divided from it by a dot, so dots,
  // semicolons and spaces must stay out of it. An empty name is valid and means no prefix.
  if (!QRegularExpression(QStringLiteral("^[a-z0-9]{0,16}$")).match(o.instance).hasMatch()) {
    fprintf(stderr, "rqm-web: --instance takes up to 16 lower-case letters and digits\n");
    return 2;
  }
  o.pageDir = parser.isSet(page) ? parser.value(page) : defaultPageDir();
  // A relative path is resolved against the current folder, so a bare program name is not searched
  // for in PATH.
  o.sessionProgram = QFileInfo(parser.value(session)).absoluteFilePath();
  o.packagePath = QFileInfo(parser.value(package)).absoluteFilePath();
  o.databaseUrl = parser.value(database);
  o.appServerHost = parser.value(server);
  o.appServerPort = parser.value(appPort).toInt();
  o.branch = parser.value(branch);
  o.branchMode = parser.value(branchMode);
  o.productMask = parser.value(mask);
  // Text that is not a number reads as 0; it and negative values are raised to 1 here and in the
  // two limits below.
  o.idleSeconds = qMax(1, parser.value(idle).toInt());
  o.maxSessions = qMax(1, parser.value(maxSessions).toInt());
  o.maxSessionsPerOperator = qMax(1, parser.value(perOperator).toInt());
  const bool screenshots = parser.isSet(screenshot);
  if (screenshots && !parser.isSet(demo)) {
    fprintf(stderr, "rqm-web: --screenshot needs --demo\n");
    return 2;
  }
  // The screenshot thread may write this, so it is read after the join.
  int status = 0;
  try {
    // Destruction runs in reverse: the web server goes first, then the demo's application server,
    // and the temporary folder last, when no process has the database open any more.
    std::unique_ptr<QTemporaryDir> freshDemo;
    std::unique_ptr<rqm::web::DemoAppServer> demoServer;
    if (parser.isSet(demo)) {
      QString dir = parser.value(demoDir);
      // Without --demo-dir the pictures start from a new database, so data left by earlier demo
      // use does not show in them.
      if (screenshots && !parser.isSet(demoDir)) {
        freshDemo = std::make_unique<QTemporaryDir>();
        dir = freshDemo->path();
      }
      demoServer = std::make_unique<rqm::web::DemoAppServer>(parser.value(appserverProgram), dir);
      // The demo replaces whatever --server, --app-port and --database said, since its server has
      // just chosen its own port and database.
      o.appServerHost = QStringLiteral("127.0.0.1");
      o.appServerPort = demoServer->port();
      o.databaseUrl = demoServer->databaseUrl();
      // A free port keeps the screenshots from colliding with an rqm-web already running on the
      // usual one.
      if (screenshots && !parser.isSet(port)) o.port = 0;
    }
    rqm::web::WebServer web(o);
    // The socket is listening from here on, so a browser started before run() waits for its
    // connection to be accepted and is not refused.
    const int bound = web.listen();
    fprintf(stderr, "rqm-web: serving http://%s:%d/ (application server %s:%d)\n",
            qPrintable(o.listenAddress), bound, qPrintable(o.appServerHost), o.appServerPort);
    // Goes to standard output, apart from the messages, and is flushed below: a program reading it
    // through a pipe would otherwise wait for the port until the buffer filled.
    printf("rqm-web listening on port %d\n", bound);
    if (demoServer && !screenshots)
      printf(
          "the demo: http://%s:%d/ (operators sign in with their code in lower case and "
          "-demo, e.g. admin-demo)\n",
          qPrintable(o.listenAddress), bound);
    fflush(stdout);
    std::thread shots;
    if (screenshots) {
      const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(bound);
      // run() needs this thread, so the browser is driven from another. `url` is copied because it
      // ends with this block; the objects captured by reference last until the join.
      shots = std::thread([&, url] {
        // An exception leaving a thread's function would end the whole program, so it becomes a
        // message and a status here.
        try {
          rqm::web::saveDemoScreenshots(url, parser.value(screenshot), parser.value(chromium));
          fprintf(stderr, "rqm-web: screenshots saved in %s\n",
                  qPrintable(parser.value(screenshot)));
        } catch (const std::exception& e) {
          fprintf(stderr, "rqm-web: --screenshot: %s\n", e.what());
          status = 1;
        }
        // Reached after success and failure alike; without it run() would go on serving and the
        // program would not end.
        web.stop();
      });
    }
    web.run();
    // `web`, `parser` and `status` are in use by the thread until it ends, also when a signal has
    // stopped the server before the pictures were done.
    if (shots.joinable()) shots.join();
  } catch (const std::exception& e) {
    // Reports what kept the host from starting, such as a port in use, a page folder without
    // index.html or a demo server that did not start.
    fprintf(stderr, "rqm-web: %s\n", e.what());
    return 2;
  }
  return status;
}
