/*
 * Builds one settings value from three layers: built-in defaults, the INI file over them, and the
 * command line over both. parseShellCommandLine() does the merging in that order and reports bad
 * input by throwing Exception; a request for help or the version returns early, before the INI
 * file is touched. The default-path functions serve both the help texts and the final values. The
 * locale is carried only as a name, which screenLocale() later turns into a locale.
 */
#include "shell/ShellSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>

#include "host/data/Exceptions.h"

namespace rqm::shell {

// The generic location adds no application or organization folder, so the path does not depend on
// the names set on QCoreApplication.
QString defaultConfigFile() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("rqm-host.ini"));
}

// Needs a QCoreApplication, since the path starts from the program's folder. The library in the
// neighbouring lib folder wins when it exists. The installed path is tried only when the build
// defines one; otherwise the neighbouring path is returned without checking that it exists, and
// loading it is where a missing file shows.
QString defaultPackagePath() {
  const QDir programs(QCoreApplication::applicationDirPath());
  const QString built = programs.absoluteFilePath(QStringLiteral("../lib/libPkg_Rqm00500.so"));
#ifdef RQM_INSTALLED_PACKAGE
  if (!QFileInfo::exists(built))
    return QDir::cleanPath(programs.absoluteFilePath(QStringLiteral(RQM_INSTALLED_PACKAGE)));
#endif
  return built;
}

QString defaultDemoDir() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("rqm-demo"));
}

namespace {

// True means locked. Case and outer spaces do not matter, so " Locked " gives true and "0" gives
// false; other text, the empty one included, throws. The message quotes the text as typed.
bool parseBranchMode(const QString& text) {
  const QString mode = text.trimmed().toLower();
  if (mode == QLatin1String("locked") || mode == QLatin1String("true") ||
      mode == QLatin1String("1"))
    return true;
  if (mode == QLatin1String("free") || mode == QLatin1String("false") || mode == QLatin1String("0"))
    return false;
  throw Exception(
      QStringLiteral("--branch-mode takes \"locked\" or \"free\", not \"%1\".").arg(text));
}

// Rejects text that is not a whole number, such as "80a", as well as 0 and 65536. It checks the
// --port option; the port of the INI file comes in through Ambiente::LoadSettings.
int parsePort(const QString& text) {
  bool ok = false;
  const int port = text.toInt(&ok);
  if (!ok || port < 1 || port > 65535)
    throw Exception(QStringLiteral("--port takes a number from 1 to 65535, not \"%1\".").arg(text));
  return port;
}

// What --help lists after the options: every group and key the INI file may hold.
const char kIniHelp[] =
    "\nINI file (--config FILE, else the default above); the options override it:\n"
    "  [Ambiente]\n"
    "    Operador=CODE          the logged-in operator (--operator); none: the log-in dialog\n"
    "    NomeOperador=NAME      the operator's name, when the database has none\n"
    "    FiliProc=CODE          the processing branch (--branch)\n"
    "    DataProc=YYYY-MM-DD    the processing date of every branch\n"
    "    ModuFili=true|false    lock the requesting branch (--branch-mode locked|free)\n"
    "    WebURL=HOST            the application server (--server)\n"
    "    WebPort=N              its port (--port)\n"
    "    MascaraProduto=\"MASK\"  edit mask of product codes (--product-mask)\n"
    "  [DataProc]\n"
    "    BRANCH=YYYY-MM-DD      the processing date of one branch\n"
    "  [MascaraPessoa]\n"
    "    TYPE=\"MASK\"            edit mask of a person type's registration number\n"
    "  [Host]\n"
    "    Database=URL           the host database (--database), sqlite:FILE ...\n"
    "    Package=FILE           the module's package (--package)\n"
    "    Locale=NAME            dates and amounts, pt_BR ... (--locale); default: the system's\n"
    "Write masks in double quotes: ';' starts a comment in an INI file.\n"
    "The password is never a setting: RQM_PASSWORD or RQM_PASSWORD_FILE give it.\n";

}  // namespace

// QLocale answers an unknown name with the C locale, so C serves here as the sign of no usable
// locale. A misspelt name therefore falls through to the system's locale without an error, and so
// does the name "C" itself. If the system has only C as well, the result is Brazilian Portuguese.
QLocale screenLocale(const QString& named) {
  if (!named.trimmed().isEmpty()) {
    const QLocale chosen(named.trimmed());
    if (chosen.language() != QLocale::C) return chosen;
  }
  const QLocale system = QLocale::system();
  if (system.language() != QLocale::C) return system;
  return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

// Call it with a QCoreApplication in place: the default package path and the version text are
// taken from it.
ShellSettings parseShellCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("The desktop shell of the supply-request module (RQM00500)."));
  // The help and version options are kept in variables because the code below answers them itself.
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption config(
      QStringLiteral("config"),
      QStringLiteral("INI file to read (default %1).").arg(defaultConfigFile()),
      QStringLiteral("file"));
  const QCommandLineOption server(QStringLiteral("server"),
                                  QStringLiteral("Address of the application server."),
                                  QStringLiteral("host"));
  const QCommandLineOption port(QStringLiteral("port"),
                                QStringLiteral("Port of the application server."),
                                QStringLiteral("port"));
  const QCommandLineOption operatorCode(QStringLiteral("operator"),
                                        QStringLiteral("Code of the logged-in operator."),
                                        QStringLiteral("code"));
  const QCommandLineOption branch(QStringLiteral("branch"), QStringLiteral("Processing branch."),
                                  QStringLiteral("code"));
  const QCommandLineOption branchMode(
      QStringLiteral("branch-mode"),
      QStringLiteral("\"locked\": the requesting branch is the processing branch; \"free\"."),
      QStringLiteral("mode"));
  const QCommandLineOption productMask(QStringLiteral("product-mask"),
                                       QStringLiteral("Edit mask of product codes."),
                                       QStringLiteral("mask"));
  const QCommandLineOption database(QStringLiteral("database"),
                                    QStringLiteral("Host database URL (sqlite:FILE, ...)."),
                                    QStringLiteral("url"));
  const QCommandLineOption package(
      QStringLiteral("package"),
      QStringLiteral("The module's package (default %1).").arg(defaultPackagePath()),
      QStringLiteral("file"));
  // Without a value name this is a plain switch: it is either set or not, and takes no argument.
  // --reset-demo works the same way.
  const QCommandLineOption demo(
      QStringLiteral("demo"),
      QStringLiteral("Demo: a SQLite demo database, the application server in this process."));
  const QCommandLineOption demoDir(
      QStringLiteral("demo-dir"),
      QStringLiteral("Folder of the demo's data (default %1).").arg(defaultDemoDir()),
      QStringLiteral("dir"));
  const QCommandLineOption resetDemo(QStringLiteral("reset-demo"),
                                     QStringLiteral("Start the demo from fresh demo data."));
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Save a PNG of the main window once the list shows, then quit."),
      QStringLiteral("file"));
  const QCommandLineOption locale(
      QStringLiteral("locale"),
      QStringLiteral("Locale of dates and amounts (pt_BR ...); default: the system's, else pt_BR."),
      QStringLiteral("name"));
  parser.addOptions({config, server, port, operatorCode, branch, branchMode, productMask, database,
                     package, locale, demo, demoDir, resetDemo, screenshot});
  // parse() only reports failure, where process() would print the error or the help and end the
  // program itself. This way the caller receives an Exception and chooses the exit code. An
  // unknown option fails here even when --help is also given.
  if (!parser.parse(arguments)) throw Exception(parser.errorText());

  ShellSettings settings;
  // Answered before the checks on stray arguments and the INI file, so help still works when
  // --config names a file that does not exist.
  if (parser.isSet(help)) {
    fputs(qPrintable(parser.helpText()), stdout);
    fputs(kIniHelp, stdout);
    settings.helpShown = true;
    return settings;
  }
  if (parser.isSet(version)) {
    printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
           qPrintable(QCoreApplication::applicationVersion()));
    // Set for the version too: it tells the caller that the answer is printed and there is nothing
    // to start. The other settings are left at their initial values.
    settings.helpShown = true;
    return settings;
  }
  if (!parser.positionalArguments().isEmpty())
    throw Exception(QStringLiteral("Unexpected argument \"%1\"; see --help.")
                        .arg(parser.positionalArguments().first()));

  settings.configFile = parser.isSet(config) ? parser.value(config) : defaultConfigFile();
  // A file named by the user must exist, while the default one may be absent, in which case the
  // program starts from options and defaults alone.
  if (parser.isSet(config) && !QFileInfo::exists(settings.configFile))
    throw Exception(QStringLiteral("The INI file %1 does not exist.").arg(settings.configFile));
  if (QFileInfo::exists(settings.configFile)) {
    settings.ambiente = Ambiente::LoadSettings(settings.configFile);
    // The [Host] keys are not part of Ambiente's settings, so they are read separately from the
    // same file. A missing key gives an empty text.
    QSettings ini(settings.configFile, QSettings::IniFormat);
    settings.databaseUrl = ini.value(QStringLiteral("Host/Database")).toString();
    settings.packagePath = ini.value(QStringLiteral("Host/Package")).toString();
    settings.locale = ini.value(QStringLiteral("Host/Locale")).toString();
    settings.operatorGiven = !settings.ambiente.operador.isEmpty();
  } else {
    // An empty path tells the caller that no INI file was read.
    settings.configFile.clear();
  }
  // From here on an option replaces the INI value only when it was given. With WebPort=8080 in the
  // file, --port 9000 gives 9000, and without the option 8080 stays. An option given with an empty
  // text counts as given and clears the file's value.
  if (parser.isSet(server)) settings.ambiente.webURL = parser.value(server);
  if (parser.isSet(port)) settings.ambiente.webPort = parsePort(parser.value(port));
  if (parser.isSet(operatorCode)) {
    // Codes are compared exactly at log-in, so " admin " becomes "ADMIN" here.
    settings.ambiente.operador = parser.value(operatorCode).trimmed().toUpper();
    // Worked out again because an empty --operator cancels the operator of the INI file and brings
    // back the log-in dialog.
    settings.operatorGiven = !settings.ambiente.operador.isEmpty();
  }
  if (parser.isSet(branch)) settings.ambiente.filiProc = parser.value(branch).trimmed();
  if (parser.isSet(branchMode))
    settings.ambiente.moduFili = parseBranchMode(parser.value(branchMode));
  if (parser.isSet(productMask)) settings.ambiente.productMask = parser.value(productMask);
  if (parser.isSet(database)) settings.databaseUrl = parser.value(database);
  if (parser.isSet(package)) settings.packagePath = parser.value(package);
  if (parser.isSet(locale)) settings.locale = parser.value(locale);
  // Comes after both layers, so an empty key in the file and an empty option alike end in the
  // default package.
  if (settings.packagePath.isEmpty()) settings.packagePath = defaultPackagePath();
  settings.demo = parser.isSet(demo);
  // Filled in even when the demo is off; the demo flag alone decides whether it is used.
  settings.demoDir = parser.isSet(demoDir) ? parser.value(demoDir) : defaultDemoDir();
  settings.resetDemo = parser.isSet(resetDemo);
  // Empty when the option is absent. The caller takes a non-empty name as the sign of a run
  // without a person.
  settings.screenshotFile = parser.value(screenshot);
  return settings;
}

}  // namespace rqm::shell
