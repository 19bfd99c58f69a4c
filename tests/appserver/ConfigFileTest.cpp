// The server's configuration file, as the systemd unit gives it with --config.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "appserver/ServerCommandLine.h"
#include "appserver/service/ConfigFile.h"
#include "host/data/Exceptions.h"

namespace rqm::appserver {
namespace {

// Each test gets its own temporary directory, removed with the fixture. Tests put files there with
// write() and hand their paths to parse(), which runs the real command line parser, so file
// reading and option handling are checked together.
class ConfigFileTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& text,
                QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    // WriteOnly truncates, so writing the same name again replaces the old content; the loop over
    // bad.conf relies on it.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // The mode is set explicitly, so the umask of the machine running the tests does not decide
    // whether a secret file counts as private.
    file.setPermissions(permissions);
    return path;
  }
  CommandLine parse(const QStringList& arguments) {
    // The program name takes the first place, as in argv, so tests list real arguments alone.
    return parseCommandLine(QStringList{"rqm-appserver"} + arguments);
  }
  QTemporaryDir dir_;
};

TEST_F(ConfigFileTest, SettingsComeFromTheFileAndTheCommandLineWins) {
  write("token", "t0ken\n");
  // Comment and blank lines are mixed in to show that they are skipped, and mail-to stands twice
  // to show that a repeated key adds to the list.
  const QString config = write("appserver.conf",
                               "# the installed defaults\n"
                               "database = sqlite:/var/lib/rqm/rqm.db\n"
                               "create-schema = true\n"
                               "listen = 0.0.0.0\n"
                               "port = 8300\n"
                               "token-file = " +
                                   dir_.filePath("token").toUtf8() +
                                   "\n"
                                   "smtp = relay.example.com:2525\n"
                                   "smtp-tls = tls\n"
                                   "mail-to = compras@example.com\n"
                                   "mail-to = gerencia@example.com\n"
                                   "\n"
                                   "log-level = warning\n");
  const CommandLine fromFile = parse({"--config", config});
  EXPECT_EQ(fromFile.options.databaseUrl, "sqlite:/var/lib/rqm/rqm.db");
  EXPECT_TRUE(fromFile.createSchema);
  // The file has no line for this, so it shows the default.
  EXPECT_FALSE(fromFile.demoData);
  EXPECT_EQ(fromFile.options.listenAddress, "0.0.0.0");
  EXPECT_EQ(fromFile.options.port, 8300);
  // The file holds "t0ken" and a newline; the newline must not become part of the token.
  EXPECT_EQ(fromFile.options.token, "t0ken");
  EXPECT_EQ(fromFile.options.mail.smtpHost, "relay.example.com");
  // Host and port come from one value: "relay.example.com:2525" is split into the name and 2525.
  EXPECT_EQ(fromFile.options.mail.port(), 2525);
  EXPECT_EQ(fromFile.options.mail.security, SmtpSecurity::Tls);
  EXPECT_EQ(fromFile.options.mail.alwaysTo,
            QStringList({"compras@example.com", "gerencia@example.com"}));
  EXPECT_EQ(fromFile.logLevel, "warning");

  // Port 0 shows that a zero given on the command line still beats the file's 8300. For mail-to
  // the command line replaces the list: one address remains, not three.
  const CommandLine overridden = parse({"--config", config, "--port", "0", "--database",
                                        "sqlite:/tmp/x.db", "--mail-to", "outro@example.com"});
  EXPECT_EQ(overridden.options.port, 0);
  EXPECT_EQ(overridden.options.databaseUrl, "sqlite:/tmp/x.db");
  EXPECT_EQ(overridden.options.mail.alwaysTo, QStringList({"outro@example.com"}));
  EXPECT_EQ(overridden.options.listenAddress, "0.0.0.0");
}

TEST_F(ConfigFileTest, SecretsComeFromFilesOrSystemdCredentials) {
  QTemporaryDir credentials;
  // ASSERT_TRUE returns from the function it stands in, so it needs a lambda that returns void,
  // and a failure here does not end the test itself.
  const auto credential = [&](const char* name, const QByteArray& text) {
    QFile file(credentials.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner);
  };
  credential("smtp-password", "relay-secret\n");
  credential("metrics-token", "scrape-me\n");
  credential("db-password", "masterkey\n");
  // The environment belongs to the whole process, and parse() itself writes RQM_DB_PASSWORD_FILE,
  // so both variables are kept to be put back for later tests.
  const QByteArray savedDirectory = qgetenv("CREDENTIALS_DIRECTORY");
  const QByteArray savedPassword = qgetenv("RQM_DB_PASSWORD_FILE");
  qputenv("CREDENTIALS_DIRECTORY", credentials.path().toLocal8Bit());
  const CommandLine line =
      parse({"--config", write("appserver.conf",
                               "smtp = relay.example.com\n"
                               "smtp-user = rqm\n"
                               "smtp-password-file = credential:smtp-password\n"
                               "metrics-token-file = credential:metrics-token\n"
                               "database-password-file = credential:db-password\n")});
  EXPECT_EQ(line.options.mail.user, "rqm");
  EXPECT_EQ(line.options.mail.password, "relay-secret");
  // Neither smtp-tls nor a port is given here, so these two lines check the defaults: StartTls and
  // 587.
  EXPECT_EQ(line.options.mail.security, SmtpSecurity::StartTls);
  EXPECT_EQ(line.options.mail.port(), 587);
  EXPECT_EQ(line.options.metricsToken, "scrape-me");
  // Unlike the other secrets, this one is passed on as a path in the environment; the text
  // "masterkey" is not what is compared.
  EXPECT_EQ(qEnvironmentVariable("RQM_DB_PASSWORD_FILE"), credentials.filePath("db-password"));
  // With no credentials directory a "credential:" name cannot be resolved, and that must stop the
  // start instead of leaving the token empty.
  qunsetenv("CREDENTIALS_DIRECTORY");
  EXPECT_THROW(parse({"--config", write("c2.conf", "metrics-token-file = credential:x\n")}),
               Exception);
  qputenv("CREDENTIALS_DIRECTORY", savedDirectory);
  qputenv("RQM_DB_PASSWORD_FILE", savedPassword);
  // qgetenv() gives an empty array for an unset variable as well, so an empty saved value is
  // turned back into an unset one.
  if (savedDirectory.isEmpty()) qunsetenv("CREDENTIALS_DIRECTORY");
  if (savedPassword.isEmpty()) qunsetenv("RQM_DB_PASSWORD_FILE");
}

TEST_F(ConfigFileTest, MistakesAreNamedWithTheirLine) {
  write("open-token", "t\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
  const struct {
    QByteArray text;
    const char* message;
  } cases[] = {
      {"port = 8210\nlisten 0.0.0.0\n", "line 2: expected \"key = value\""},
      {"databse = sqlite:/x.db\n", "line 1: unknown setting \"databse\""},
      {"config = /etc/other.conf\n", "unknown setting \"config\""},
      {"create-schema = maybe\n", "create-schema takes true or false"},
      {"smtp-tls = ssl\n", "--smtp-tls must be starttls, tls or none"},
      {"smtp = r.example.com\nsmtp-tls = none\nsmtp-user = rqm\n", "in the clear"},
      {"token-file = " + dir_.filePath("open-token").toUtf8() + "\n", "readable by its owner only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    try {
      parse({"--config", write("bad.conf", c.text)});
      // Reached when the parser took the bad text; ADD_FAILURE records this without throwing, so
      // the catch below is not involved.
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
    }
  }
  EXPECT_THROW(parse({"--config", dir_.filePath("missing.conf")}), Exception);
}

}  // namespace
}  // namespace rqm::appserver
