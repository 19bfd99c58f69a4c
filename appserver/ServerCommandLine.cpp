/*
 * Turns the program's arguments, an optional configuration file and the token's environment
 * variable into one CommandLine with its ServerOptions filled in. parseCommandLine declares the
 * options, lets Qt parse them, answers --version and --help at once, and then resolves each
 * setting through small lambdas that prefer the command line, then the file, then the default.
 * Numbers pass through `positive` and secrets through readSecretFile; bad input of either kind
 * ends in an Exception with a message for the user. Besides its result it leaves one trace in the
 * process: the path of the database password file goes into the environment.
 */
#include "appserver/ServerCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "appserver/service/ConfigFile.h"
#include "host/data/Exceptions.h"

namespace rqm::appserver {

// Local time, unlike the UTC stamps of the call log.
QDateTime systemClock() {
  return QDateTime::currentDateTime();
}

namespace {

// The per-user data folder of the platform, without the application's name in the path. The
// default database and the mail spool both lie in it; it is not created here.
QString dataFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QStringLiteral("rqm"));
}

// A secret file must be the owner's alone.
QString readSecretFile(const QString& path, const QString& what = QStringLiteral("token")) {
  // Checks existence, then permissions, then content, so that each failure gets its own message.
  QFile file(path);
  if (!file.exists())
    throw Exception(QStringLiteral("The %1 file %2 does not exist.").arg(what, path));
  // Only read and write bits of group and others count: modes 600 and 400 pass, 640 fails because
  // of ReadGroup.
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther;
  if ((file.permissions() & others) != 0)
    throw Exception(QStringLiteral("The %1 file %2 must be readable by its owner only (chmod 600).")
                        .arg(what, path));
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Cannot read the %1 file %2.").arg(what, path));
  // Only the first line counts, and blanks at either end are cut along with the line break, so a
  // secret cannot begin or end with one.
  const QString secret = QString::fromUtf8(file.readLine()).trimmed();
  // An empty secret must not get through: an empty token in the options means that no token is
  // required, so a blank file would silently open the server.
  if (secret.isEmpty()) throw Exception(QStringLiteral("The %1 file %2 is empty.").arg(what, path));
  return secret;
}

// Takes zero as well, despite its name; callers for whom zero makes no sense raise it with
// std::max. "16k", "-1", an empty text and anything above 2147483647 are refused, the last because
// toInt fails on overflow.
int positive(const QString& text, const QString& option) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < 0)
    throw Exception(QStringLiteral("--%1 needs a whole number, not \"%2\".").arg(option, text));
  return value;
}

}  // namespace

QString defaultDatabaseUrl() {
  return QStringLiteral("sqlite:") + QDir(dataFolder()).filePath(QStringLiteral("rqm.db"));
}

// Same rules as for the token file; only the word in the messages differs.
QString readPasswordFile(const QString& path) {
  return readSecretFile(path, QStringLiteral("password"));
}

// Throws Exception on bad input. When `helpShown` comes back true the text has been printed and
// the options are still at their defaults, so they must not be used to start a server.
CommandLine parseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Application server of the supply-request module: serves the remote module "
      "Rqm00500.rdmSoliSupri\n"
      "as JSON-RPC 2.0 over HTTP (POST /rpc/Rqm00500.rdmSoliSupri). Secrets never go on the "
      "command line:\n"
      "the token comes from RQM_APPSERVER_TOKEN or --token-file, the database password from\n"
      "RQM_DB_PASSWORD or RQM_DB_PASSWORD_FILE.\n\n"
      "rqm-appserver set-password OPERATOR [--password-file PATH] [--database URL] sets an\n"
      "operator's password, read from the file (mode 600) or the first line of standard input."));
  parser.addHelpOption();
  parser.addVersionOption();
  // Where an option has two names the long one must come last: the lambdas below use
  // names().last() as its key in the configuration file. The default URL stands only in the help
  // text and is filled in further down.
  const QCommandLineOption database(
      {QStringLiteral("d"), QStringLiteral("database")},
      QStringLiteral("Database URL: sqlite:/path.db, interbase://user@host:port//path.fdb, "
                     "mssql://user@dsn/db, "
                     "oracle://user@host:port/service. Default: %1.")
          .arg(defaultDatabaseUrl()),
      QStringLiteral("url"));
  const QCommandLineOption createSchema(
      QStringLiteral("create-schema"),
      QStringLiteral("Create the tables when the database has none yet."));
  const QCommandLineOption demoData(
      QStringLiteral("demo"),
      QStringLiteral("Like --create-schema, and fill a new database with the demo data."));
  const QCommandLineOption listen(
      {QStringLiteral("l"), QStringLiteral("listen")},
      QStringLiteral("Address to listen on. Default: 127.0.0.1 (this machine only)."),
      QStringLiteral("address"), QStringLiteral("127.0.0.1"));
  // Text and default both come from kDefaultPort, so the help cannot drift from the value used.
  const QCommandLineOption port(
      {QStringLiteral("p"), QStringLiteral("port")},
      QStringLiteral("Port to listen on; 0 picks a free one. Default: %1.").arg(kDefaultPort),
      QStringLiteral("port"), QString::number(kDefaultPort));
  const QCommandLineOption tokenFile(
      QStringLiteral("token-file"),
      QStringLiteral("File (mode 600) whose first line is the token callers must send as "
                     "\"Authorization: Bearer\". "
                     "Default: the variable RQM_APPSERVER_TOKEN, else no token."),
      QStringLiteral("path"));
  const QCommandLineOption smtp(
      QStringLiteral("smtp"),
      QStringLiteral("SMTP relay for e-mail notices (host or host:port). Without it, notices "
                     "are written as message files into the spool folder."),
      QStringLiteral("host[:port]"));
  const QCommandLineOption mailFrom(
      QStringLiteral("mail-from"), QStringLiteral("Sender address of notices."),
      QStringLiteral("address"), QStringLiteral("rqm-appserver@localhost"));
  const QCommandLineOption mailTo(
      QStringLiteral("mail-to"), QStringLiteral("Address added to every notice (may be repeated)."),
      QStringLiteral("address"));
  // Has no default value for the parser, only the text; the folder is worked out again where
  // spoolDir is set.
  const QCommandLineOption spool(
      QStringLiteral("mail-spool"),
      QStringLiteral("Spool folder for notices. Default: %1.")
          .arg(QDir(dataFolder()).filePath(QStringLiteral("mail-spool"))),
      QStringLiteral("dir"));
  const QCommandLineOption logLevel(
      QStringLiteral("log-level"),
      QStringLiteral("debug, info (one line per call), warning or error. Default: info."),
      QStringLiteral("level"), QStringLiteral("info"));
  // The count also sets the number of network loops when that is left open: 16 workers give 4
  // loops.
  const QCommandLineOption threads(
      QStringLiteral("threads"),
      QStringLiteral("Worker threads running the calls (and database connections). Default: 16."),
      QStringLiteral("n"), QStringLiteral("16"));
  const QCommandLineOption numberBlock(
      QStringLiteral("number-block"),
      QStringLiteral("Request numbers this instance reserves at a time per branch (Firebird "
                     "only); what is left of a block when it stops is a gap. 1: no gaps, but "
                     "confirms of one branch wait for one another. Default: 20."),
      QStringLiteral("n"), QStringLiteral("20"));
  const QCommandLineOption itemAnswerMs(
      QStringLiteral("item-answer-ms"),
      QStringLiteral("How long an item answer is served again while its request is unchanged; "
                     "product names show at most this late. 0: every answer is read afresh. "
                     "Default: 1000."),
      QStringLiteral("ms"), QStringLiteral("1000"));
  const QCommandLineOption maxConnections(
      QStringLiteral("max-connections"),
      QStringLiteral("Open client connections at most; more are answered 503 and closed. "
                     "Default: 10000."),
      QStringLiteral("n"), QStringLiteral("10000"));
  const QCommandLineOption perAddress(
      QStringLiteral("max-connections-per-address"),
      QStringLiteral("Open connections of one address at most (trusted proxies: no limit); 0: "
                     "no limit. Default: 256."),
      QStringLiteral("n"), QStringLiteral("256"));
  // The default is 256 MiB, room for 16 bodies of the largest size that --max-request-bytes allows
  // by default.
  const QCommandLineOption bodyBudget(
      QStringLiteral("body-budget-bytes"),
      QStringLiteral("Request bodies held at once across all connections; beyond, new ones are "
                     "answered 503. Default: 268435456."),
      QStringLiteral("bytes"), QStringLiteral("268435456"));
  // With the default of 4, password checks take up to 4 x 64 = 256 MiB at one time.
  const QCommandLineOption signInThreads(
      QStringLiteral("sign-in-threads"),
      QStringLiteral("Threads that check passwords (64 MiB each while they do). Default: 4."),
      QStringLiteral("n"), QStringLiteral("4"));
  const QCommandLineOption signInRate(
      QStringLiteral("sign-ins-per-minute"),
      QStringLiteral("Sign-ins of one caller address per minute, good or bad; 0: no limit. "
                     "Default: 60."),
      QStringLiteral("n"), QStringLiteral("60"));
  const QCommandLineOption maxBody(QStringLiteral("max-request-bytes"),
                                   QStringLiteral("Largest call accepted. Default: 16777216."),
                                   QStringLiteral("bytes"), QStringLiteral("16777216"));
  const QCommandLineOption sessionIdle(
      QStringLiteral("session-idle-minutes"),
      QStringLiteral("A signed-in session unused this long ends. Default: 30."),
      QStringLiteral("minutes"), QStringLiteral("30"));
  // The same addresses are also exempt from the limit on connections per address.
  const QCommandLineOption trustedProxy(
      QStringLiteral("trusted-proxy"),
      QStringLiteral("Address of a proxy (nginx) whose X-Real-IP header names the caller, for the "
                     "sign-in limits per address (may be repeated)."),
      QStringLiteral("address"));
  const QCommandLineOption smtpTls(
      QStringLiteral("smtp-tls"),
      QStringLiteral("starttls (the relay must offer STARTTLS), tls (TLS from the start, port "
                     "465) or none (plain: a relay on this machine or network). Default: "
                     "starttls."),
      QStringLiteral("mode"), QStringLiteral("starttls"));
  const QCommandLineOption smtpUser(QStringLiteral("smtp-user"),
                                    QStringLiteral("User name for the relay's AUTH."),
                                    QStringLiteral("name"));
  const QCommandLineOption smtpPasswordFile(
      QStringLiteral("smtp-password-file"),
      QStringLiteral("File (mode 600) or credential:NAME holding the relay's password."),
      QStringLiteral("path"));
  const QCommandLineOption smtpCaFile(
      QStringLiteral("smtp-ca-file"),
      QStringLiteral("Certificates (PEM) to trust for the relay. Default: the system's."),
      QStringLiteral("path"));
  const QCommandLineOption smtpTimeout(
      QStringLiteral("smtp-timeout-seconds"),
      QStringLiteral("Time a notice may take to reach the relay. Default: 10."),
      QStringLiteral("seconds"), QStringLiteral("10"));
  const QCommandLineOption databasePasswordFile(
      QStringLiteral("database-password-file"),
      QStringLiteral("File (mode 600) or credential:NAME holding the database password "
                     "(as RQM_DB_PASSWORD_FILE)."),
      QStringLiteral("path"));
  const QCommandLineOption metricsTokenFile(
      QStringLiteral("metrics-token-file"),
      QStringLiteral("File (mode 600) or credential:NAME whose first line is the token "
                     "GET /metrics must send as \"Authorization: Bearer\". Default: none, and "
                     "/metrics answers callers on this machine only."),
      QStringLiteral("path"));
  const QCommandLineOption config(
      QStringLiteral("config"),
      QStringLiteral("Configuration file: \"option = value\" lines with the long options "
                     "above; the command line wins over it."),
      QStringLiteral("path"));
  const QCommandLineOption passwordFile(
      QStringLiteral("password-file"),
      QStringLiteral("With set-password: the file (mode 600) whose first line is the password."),
      QStringLiteral("path"));
  // The options a configuration file may set. A new option belongs in this list: from here it is
  // both registered with the parser and accepted as a key in the file.
  const QList<QCommandLineOption> configurable = {database,
                                                  createSchema,
                                                  demoData,
                                                  listen,
                                                  port,
                                                  tokenFile,
                                                  smtp,
                                                  smtpTls,
                                                  smtpUser,
                                                  smtpPasswordFile,
                                                  smtpCaFile,
                                                  smtpTimeout,
                                                  mailFrom,
                                                  mailTo,
                                                  spool,
                                                  logLevel,
                                                  threads,
                                                  numberBlock,
                                                  itemAnswerMs,
                                                  maxConnections,
                                                  perAddress,
                                                  bodyBudget,
                                                  signInThreads,
                                                  signInRate,
                                                  maxBody,
                                                  sessionIdle,
                                                  trustedProxy,
                                                  databasePasswordFile,
                                                  metricsTokenFile};
  parser.addOptions(configurable);
  // Kept out of the list above, so a configuration file can neither name another one nor carry the
  // password file of a single set-password run.
  parser.addOptions({config, passwordFile});
  parser.addPositionalArgument(QStringLiteral("set-password"),
                               QStringLiteral("Optional command: set-password OPERATOR."),
                               QStringLiteral("[set-password OPERATOR]"));

  CommandLine line;
  // parse() only reports errors, whereas process() would print them and end the program; this way
  // the caller decides.
  if (!parser.parse(arguments)) throw Exception(parser.errorText());
  // Handled before the remaining checks, so --version and --help work even beside a wrong
  // positional argument or a broken configuration file.
  if (parser.isSet(QStringLiteral("version"))) {
    line.helpShown = true;
    fprintf(stdout, "rqm-appserver %s\n", qPrintable(QCoreApplication::applicationVersion()));
    return line;
  }
  if (parser.isSet(QStringLiteral("help"))) {
    line.helpShown = true;
    fputs(qPrintable(parser.helpText()), stdout);
    return line;
  }
  const QStringList positional = parser.positionalArguments();
  // Exactly two words are accepted. "set-password" alone or with a third word gets its own
  // message, which also tells someone who typed the password on the command line where it belongs.
  if (positional.size() == 2 && positional[0] == QLatin1String("set-password")) {
    line.setPasswordOf = positional[1];
  } else if (!positional.isEmpty()) {
    throw Exception(positional[0] == QLatin1String("set-password")
                        ? QStringLiteral("set-password needs the operator's code, and only it; "
                                         "the password comes from --password-file or stdin.")
                        : QStringLiteral("Unexpected argument: %1").arg(positional.first()));
  }
  if (parser.isSet(passwordFile)) {
    // Refused instead of ignored, since a server start would otherwise drop the option without a
    // word.
    if (line.setPasswordOf.isEmpty())
      throw Exception(QStringLiteral("--password-file goes with set-password."));
    line.passwordFile = parser.value(passwordFile);
  }

  // Stays empty without --config, so the lambdas below need no special case for a missing file.
  ConfigFile file;
  if (parser.isSet(config)) {
    line.configFile = parser.value(config);
    file = ConfigFile::read(line.configFile);
    // Only the long names are valid keys: "database", not "d".
    QStringList known;
    for (const QCommandLineOption& option : configurable)
      known.append(option.names().last());
    file.checkKeys(known);
  }
  // Tells whether the user gave the option at all. `value` cannot show that, as it falls back to
  // the default.
  const auto isSet = [&](const QCommandLineOption& option) {
    return parser.isSet(option) || file.contains(option.names().last());
  };
  // With --port 9000 and "port = 8000" in the file the result is 9000; without --port it is 8000;
  // with neither it is the parser's default.
  const auto value = [&](const QCommandLineOption& option) {
    if (parser.isSet(option) || !file.contains(option.names().last())) return parser.value(option);
    return file.value(option.names().last());
  };
  // The command line replaces the file's list and does not add to it: two mail-to lines in the
  // file and one --mail-to give one address. Parser defaults are not consulted, so options read
  // this way must have none.
  const auto values = [&](const QCommandLineOption& option) {
    return parser.isSet(option) ? parser.values(option) : file.values(option.names().last());
  };
  // On the command line a flag can only be switched on, so "demo = true" in the file cannot be
  // undone there. In the file upper and lower case are alike, a missing or empty value means
  // false, and anything else, such as "1", is an error.
  const auto flag = [&](const QCommandLineOption& option) {
    if (parser.isSet(option)) return true;
    const QString text = file.value(option.names().last()).toLower();
    if (text.isEmpty() || text == QLatin1String("false") || text == QLatin1String("no"))
      return false;
    if (text == QLatin1String("true") || text == QLatin1String("yes")) return true;
    throw Exception(QStringLiteral("%1: %2 takes true or false, not \"%3\".")
                        .arg(line.configFile, option.names().last(), text));
  };
  // The option's value is a path or credential:NAME, never the secret itself; secretPath makes a
  // file path of it, and the owner-only check applies to that file.
  const auto secret = [&](const QCommandLineOption& option, const QString& what) {
    return readSecretFile(secretPath(value(option)), what);
  };

  ServerOptions& o = line.options;
  o.databaseUrl = isSet(database) ? value(database) : defaultDatabaseUrl();
  // Hands on the path, not the password, and replaces an inherited RQM_DB_PASSWORD_FILE, so the
  // option wins over the environment. The file is not read or checked here.
  if (isSet(databasePasswordFile))
    qputenv("RQM_DB_PASSWORD_FILE", secretPath(value(databasePasswordFile)).toLocal8Bit());
  // Must be set before createSchema, which is also true when demo data is asked for.
  line.demoData = flag(demoData);
  line.createSchema = flag(createSchema) || line.demoData;
  o.listenAddress = value(listen);
  o.port = positive(value(port), QStringLiteral("port"));
  // `positive` lets any int through, so the upper bound is checked here. 0 stays valid and asks
  // for a free port.
  if (o.port > 65535) throw Exception(QStringLiteral("--port must be at most 65535."));
  // The file wins over the variable. If neither is given the token stays empty and callers need
  // none.
  if (isSet(tokenFile))
    o.token = secret(tokenFile, QStringLiteral("token"));
  else
    o.token = qEnvironmentVariable("RQM_APPSERVER_TOKEN").trimmed();
  if (isSet(metricsTokenFile)) o.metricsToken = secret(metricsTokenFile, QStringLiteral("token"));
  if (isSet(smtp)) {
    // "relay:2525" gives host "relay" and port 2525; without a colon the port keeps its default.
    // Everything after the first colon is taken as the port, so "relay:25:26" is refused as a
    // number.
    const QString relay = value(smtp);
    o.mail.smtpHost = relay.section(QLatin1Char(':'), 0, 0);
    if (relay.contains(QLatin1Char(':')))
      o.mail.smtpPort = positive(relay.section(QLatin1Char(':'), 1), QStringLiteral("smtp"));
  }
  // The match is exact, so "TLS" in capitals is refused. An unknown mode is an error and never
  // falls back to a plain connection.
  const QString tls = value(smtpTls);
  if (tls == QLatin1String("starttls"))
    o.mail.security = SmtpSecurity::StartTls;
  else if (tls == QLatin1String("tls"))
    o.mail.security = SmtpSecurity::Tls;
  else if (tls == QLatin1String("none"))
    o.mail.security = SmtpSecurity::None;
  else
    throw Exception(QStringLiteral("--smtp-tls must be starttls, tls or none."));
  o.mail.user = value(smtpUser);
  if (isSet(smtpPasswordFile)) {
    // A password without a user name could not be used for a login, so the pair is demanded here
    // and not at the first notice.
    if (o.mail.user.isEmpty())
      throw Exception(QStringLiteral("--smtp-password-file goes with --smtp-user."));
    o.mail.password = secret(smtpPasswordFile, QStringLiteral("password"));
  }
  // Stands after both settings are resolved, so it also catches a user name from the file combined
  // with --smtp-tls none from the command line.
  if (!o.mail.user.isEmpty() && o.mail.security == SmtpSecurity::None)
    throw Exception(
        QStringLiteral("--smtp-user needs --smtp-tls starttls or tls: the login "
                       "would cross the network in the clear."));
  o.mail.caFile = value(smtpCaFile);
  // Seconds become milliseconds, with 0 raised to one second: 10 gives 10000, 0 gives 1000.
  o.mail.timeoutMs =
      1000 * std::max(1, positive(value(smtpTimeout), QStringLiteral("smtp-timeout-seconds")));
  o.mail.from = value(mailFrom);
  o.mail.alwaysTo = values(mailTo);
  o.mail.spoolDir =
      isSet(spool) ? value(spool) : QDir(dataFolder()).filePath(QStringLiteral("mail-spool"));
  line.logLevel = value(logLevel);
  if (!QStringList{"debug", "info", "warning", "error"}.contains(line.logLevel))
    throw Exception(QStringLiteral("--log-level must be debug, info, warning or error."));
  // At least two workers, so that one slow call cannot hold up all the others; 0 and 1 both become
  // 2.
  o.workerThreads = std::max(2, positive(value(threads), QStringLiteral("threads")));
  // 0 becomes 1, the setting that reserves a single number at a time.
  o.numberBlock = std::max(1, positive(value(numberBlock), QStringLiteral("number-block")));
  // 0 is kept because it has a meaning of its own: no answer is served twice.
  o.itemAnswerMs = positive(value(itemAnswerMs), QStringLiteral("item-answer-ms"));
  o.maxConnections =
      std::max(1, positive(value(maxConnections), QStringLiteral("max-connections")));
  // Not raised to 1 like the total above, since 0 stands for no limit.
  o.maxConnectionsPerAddress =
      positive(value(perAddress), QStringLiteral("max-connections-per-address"));
  // The floor is 1 MiB, so 1000 becomes 1048576. The upper end is that of an int, one byte short
  // of 2 GiB.
  o.bodyBudgetBytes = std::max<qsizetype>(
      1024 * 1024, positive(value(bodyBudget), QStringLiteral("body-budget-bytes")));
  o.access.signInThreads =
      std::max(1, positive(value(signInThreads), QStringLiteral("sign-in-threads")));
  o.access.signInsPerMinutePerAddress =
      positive(value(signInRate), QStringLiteral("sign-ins-per-minute"));
  // The burst equals a full minute's allowance: 60 per minute lets 60 come at once. With the limit
  // off (0) the burst is still 1.
  o.access.signInBurstPerAddress = std::max(1, o.access.signInsPerMinutePerAddress);
  // Minutes become seconds and 0 counts as one minute: 30 gives 1800.
  o.access.sessionIdleSeconds =
      60 * std::max(1, positive(value(sessionIdle), QStringLiteral("session-idle-minutes")));
  o.access.trustedProxies = values(trustedProxy);
  // At least 1024 bytes, so a tiny setting cannot shut out ordinary calls. Sign-ins have a fixed
  // limit of their own and ignore this one.
  o.maxBodyBytes = std::max(1024, positive(value(maxBody), QStringLiteral("max-request-bytes")));
  // Reached only when every setting was valid; any failure above has thrown, so a half-filled
  // result is never returned.
  return line;
}

}  // namespace rqm::appserver
