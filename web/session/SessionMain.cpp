// rqm-web-session: one browser session's process. The web host starts it with the operator's
// environment on its command line and the sign-in on the first line of its standard input
// (never on the command line or in the environment, where other users could read it). It
// loads the module's package, runs IniProc as the desktop frame does, and then serves the
// page's messages until its input ends.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonObject>
#include <QLocale>
#include <cstdio>

#include "host/data/Exceptions.h"
#include "host/db/TADOIBQuery.h"
#include "host/db/dtmDBGeral.h"
#include "host/forms/TApplication.h"
#include "host/services/Ambiente.h"
#include "host/services/PackageLoader.h"
#include "web/session/LineChannel.h"
#include "web/session/PageSession.h"
#include "web/session/WebUserInterface.h"

namespace {

constexpr int kMaxLineBytes = 64 * 1024;

QString operatorName(const QString& code) {
  if (!dtmDBGeral::Shared()) return {};
  TADOIBQuery query(QStringLiteral("qryOperador"));
  query.SQL = QStringLiteral("SELECT NMOPERADOR FROM OPERADOR WHERE CDOPERADOR = :CDOPERADOR");
  query.ParamByName(QStringLiteral("CDOPERADOR"))->SetAsString(code);
  query.Open();
  return query.GetEOF() ? QString()
                        : query.Query.FieldByName(QStringLiteral("NMOPERADOR"))->AsString();
}

void fail(rqm::web::LineChannel& channel, const QString& message) {
  channel.write(
      {{QStringLiteral("type"), QStringLiteral("failed")}, {QStringLiteral("message"), message}});
  fprintf(stderr, "rqm-web-session: %s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("rqm-web-session"));
  QCoreApplication::setOrganizationName(QStringLiteral("rqm"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("One browser session of rqm-web."));
  parser.addHelpOption();
  const QCommandLineOption package(QStringLiteral("package"), QStringLiteral("The package."),
                                   QStringLiteral("FILE"));
  const QCommandLineOption database(
      QStringLiteral("database"), QStringLiteral("The host database URL."), QStringLiteral("URL"));
  const QCommandLineOption server(QStringLiteral("server"),
                                  QStringLiteral("Application server address."),
                                  QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Application server port."),
                                QStringLiteral("N"));
  const QCommandLineOption branch(QStringLiteral("branch"), QStringLiteral("Processing branch."),
                                  QStringLiteral("CODE"), QStringLiteral("0001"));
  const QCommandLineOption branchMode(QStringLiteral("branch-mode"),
                                      QStringLiteral("locked or free."), QStringLiteral("MODE"),
                                      QStringLiteral("free"));
  const QCommandLineOption productMask(QStringLiteral("product-mask"),
                                       QStringLiteral("Product code mask."), QStringLiteral("MASK"),
                                       QStringLiteral("99.99.999;0;_"));
  parser.addOptions({package, database, server, port, branch, branchMode, productMask});
  parser.process(app);

  rqm::web::LineChannel channel(0, 1, kMaxLineBytes);
  if (QLocale::system().language() == QLocale::C)
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

  // The first line: {"operator": "...", "password": "...", "callerAddress": "..."}, kept in memory
  // only, as the desktop frame keeps what its log-in dialog was given: the module's connection
  // signs in with it.
  const std::optional<rqm::web::LineChannel::Message> signIn = channel.read(30000);
  if (!signIn || signIn->oversized || signIn->malformed) {
    fail(channel, QStringLiteral("Sem a identificação do operador."));
    return 2;
  }
  Ambiente::Settings a;
  a.operador = signIn->json.value(QStringLiteral("operator")).toString();
  a.senha = signIn->json.value(QStringLiteral("password")).toString();
  // The module's connection passes it on as X-Real-IP (host/net), so that an application server
  // which trusts this web host counts the module's sign-ins per browser, as it does the check's.
  const QString browser = signIn->json.value(QStringLiteral("callerAddress")).toString();
  if (!browser.isEmpty()) qputenv("RQM_CALLER_ADDRESS", browser.toUtf8());
  a.filiProc = parser.value(branch);
  a.moduFili = parser.value(branchMode) == QLatin1String("locked");
  a.webURL = parser.value(server);
  a.webPort = parser.value(port).toInt();
  a.productMask = parser.value(productMask);

  rqm::web::PageSession session(channel);
  rqm::web::WebUserInterface ui(session);
  rqm::UserInterfaceScope scope(ui);
  rqm::PackageLoader loader(parser.value(package));
  int code = 0;
  try {
    if (parser.isSet(database)) dtmDBGeral::OpenShared(parser.value(database));
    a.nomeOperador = operatorName(a.operador);
    Ambiente::Configure(a);
    loader.load();
    const QJsonObject ready{{QStringLiteral("type"), QStringLiteral("ready")},
                            {QStringLiteral("operator"), a.operador},
                            {QStringLiteral("operatorName"), a.nomeOperador},
                            {QStringLiteral("branch"), a.filiProc}};
    session.setGreeting(ready);
    channel.write(ready);
    try {
      loader.iniProc();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
      ui.showError(e.Message());
    }
    session.flush();
    session.runUntil([] { return false; });
  } catch (const Exception& e) {
    fail(channel, e.Message());
    code = 1;
  } catch (const std::exception& e) {
    fail(channel, QString::fromLocal8Bit(e.what()));
    code = 1;
  }
  // The module's forms hold its code: they go before the package is unloaded.
  Application().DestroyAllForms();
  if (loader.isLoaded()) loader.unload();
  dtmDBGeral::CloseShared();
  return code;
}
