// rqm-web: the web host. Serves the page, signs operators in through the application server
// and runs every browser session's module in a session process of its own.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>

#include "web/host/WebOptions.h"
#include "web/host/WebServer.h"

#ifndef RQM_WEB_PAGE_SOURCE_DIR
// The guard keeps a value the build passes in; the empty one only lets defaultPageDir() compile
// without it.
#define RQM_WEB_PAGE_SOURCE_DIR ""
#endif

namespace {

// Installed, the page lies in ../share/rqm-web/page; in a build tree, in the source tree.
QString defaultPageDir() {
  // Taken from the executable's own directory, so the directory the host is started from does not
  // matter.
  const QString installed = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../share/rqm-web/page"));
  // index.html is the probe: a page directory without it counts as not installed.
  if (QFileInfo::exists(installed + QStringLiteral("/index.html"))) return installed;
  return QStringLiteral(RQM_WEB_PAGE_SOURCE_DIR);
}

}  // namespace

// Declares the options, with defaults from a fresh WebOptions where it has them, then parses,
// copies the values into `o` and runs the server. Returns 2 for a bad instance name or an
// exception from the server, 0 once run() returns.
int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a session process that died must not take the host along
  // Must exist before applicationDirPath() is asked, here for the program and package defaults and
  // later in defaultPageDir().
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("rqm-web"));
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Web host of the supply-request screen: one session process per browser "
                     "session, the page over HTTP and a WebSocket."));
  parser.addHelpOption();
  rqm::web::WebOptions o;
  const QString bin = QCoreApplication::applicationDirPath();
  // Registers an option that takes a value and returns it, so the values are later read through
  // the object and not by repeating its name. `fallback` is what value() gives when the option is
  // absent.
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
  // Repeatable options get no default: values() then gives an empty list when the option is
  // absent.
  const auto origin = option("origin", "An allowed page origin (repeatable).", "ORIGIN");
  // Built by hand because it is a plain switch; the helper above would make it demand a value.
  const QCommandLineOption secure(QStringLiteral("secure-cookie"),
                                  QStringLiteral("Mark the cookie Secure (behind TLS)."));
  parser.addOption(secure);
  const auto proxy =
      option("trusted-proxy", "A proxy whose X-Real-IP names the browser (repeatable).", "ADDRESS");
  const auto instance =
      option("instance", "This instance's name behind nginx (letters and digits).", "NAME");
  const auto page = option("page-dir", "The page's files.", "DIR");
  const auto session = option("session-program", "The session process program.", "FILE",
                              QDir(bin).filePath(QStringLiteral("rqm-web-session")));
  const auto package = option("package", "The module's package.", "FILE",
                              QDir(bin).filePath(QStringLiteral("../lib/libPkg_Rqm00500.so")));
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
  // Ends the program by itself on --help or an unknown option, so nothing below runs then. Values
  // can be read only after this call.
  parser.process(app);

  o.listenAddress = parser.value(listen);
  o.port = parser.value(port).toInt();
  o.allowedOrigins = parser.values(origin);
  o.secureCookie = parser.isSet(secure);
  o.trustedProxies = parser.values(proxy);
  o.instance = parser.value(instance);
  // The pattern also matches nothing at all, so leaving --instance out passes. "web01" is
  // accepted, "Web-1" is not.
  if (!QRegularExpression(QStringLiteral("^[a-z0-9]{0,16}$")).match(o.instance).hasMatch()) {
    fprintf(stderr, "rqm-web: --instance takes up to 16 lower-case letters and digits\n");
    return 2;
  }
  o.pageDir = parser.isSet(page) ? parser.value(page) : defaultPageDir();
  // Made absolute now, against the current directory, so that a relative path names the same file
  // wherever it is used later.
  o.sessionProgram = QFileInfo(parser.value(session)).absoluteFilePath();
  o.packagePath = QFileInfo(parser.value(package)).absoluteFilePath();
  o.databaseUrl = parser.value(database);
  o.appServerHost = parser.value(server);
  o.appServerPort = parser.value(appPort).toInt();
  o.branch = parser.value(branch);
  o.branchMode = parser.value(branchMode);
  o.productMask = parser.value(mask);
  // These three limits are at least 1. Text that is no number reads as 0 and so becomes 1, as do 0
  // and negative numbers.
  o.idleSeconds = qMax(1, parser.value(idle).toInt());
  o.maxSessions = qMax(1, parser.value(maxSessions).toInt());
  o.maxSessionsPerOperator = qMax(1, parser.value(perOperator).toInt());
  // Construction, listening and the run all lie inside the try, so a std::exception from any of
  // them is printed and gives exit code 2.
  try {
    rqm::web::WebServer web(o);
    // The port in use, which is not o.port when that was 0.
    const int bound = web.listen();
    fprintf(stderr, "rqm-web: serving http://%s:%d/ (application server %s:%d)\n",
            qPrintable(o.listenAddress), bound, qPrintable(o.appServerHost), o.appServerPort);
    printf("rqm-web listening on port %d\n", bound);
    // Standard output is buffered when it is a pipe; without the flush, a program waiting there
    // for the port would not see the line while run() is working.
    fflush(stdout);
    web.run();
  } catch (const std::exception& e) {
    fprintf(stderr, "rqm-web: %s\n", e.what());
    return 2;
  }
  return 0;
}
