// Notices through a real relay on loopback (aiosmtpd, tests/appserver/smtp_relay.py) that asks
// for STARTTLS or TLS and a login, with a certificate made for the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include "support/TestServer.h"

namespace rqm::testing {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

// QProcess::execute gives a negative value for a program that cannot start and otherwise its exit
// code, so a missing program and a failed import both count as unavailable.
bool relayAvailable() {
  return QProcess::execute(kPython, {"-c", "import aiosmtpd"}) == 0 &&
         QProcess::execute("openssl", {"version"}) == 0;
}

// The relay process, stopped by its id when the test ends.
class Relay {
 public:
  // Each relay gets a folder of its own, received-1, received-2 and so on, even where two share
  // one directory, so messages() counts only what this relay stored.
  Relay(const QString& mode, const QTemporaryDir& dir)
      : folder_(dir.filePath(QStringLiteral("received-%1").arg(++started_))) {
    QDir().mkpath(folder_);
    process_.setProgram(kPython);
    process_.setArguments({RQM_SMTP_RELAY_SCRIPT, mode, dir.filePath("relay.crt"),
                           dir.filePath("relay.key"), "rqm", "relay-secret", folder_});
    // The relay reports each refused session with a stack trace; kept beside its messages.
    process_.setStandardErrorFile(folder_ + ".log");
    process_.start();
    // The first line the script prints is taken as its port. When none comes within 15 seconds, or
    // it is no number, the port stays 0, which the tests check before they send.
    if (process_.waitForReadyRead(15000)) port_ = process_.readLine().trimmed().toInt();
  }
  ~Relay() {
    // Asked to stop first and killed only after 5 seconds; the last wait keeps the QProcess from
    // being destroyed while its child still runs.
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  int port() const { return port_; }
  QStringList messages() const {
    return QDir(folder_).entryList({"*.eml"}, QDir::Files, QDir::Name);
  }
  QByteArray message(const QString& name) const {
    QFile file(QDir(folder_).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  static inline int started_ = 0;
  QString folder_;
  QProcess process_;
  int port_ = 0;
};

class MailRelayTest : public ::testing::Test {
 protected:
  // Runs once, so the tests share the certificates. Where a tool is missing, dir_ stays null and
  // SetUp() skips each test.
  static void SetUpTestSuite() {
    if (!relayAvailable()) return;
    dir_ = new QTemporaryDir;
    // The relay's certificate, and one of another party that does not vouch for it.
    for (const QString name : {"relay", "other"})
      QProcess::execute(
          "openssl",
          {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost",
           "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
           dir_->filePath(name + ".key"), "-out", dir_->filePath(name + ".crt")});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // The certificate is looked for too, as openssl may be there and still fail to make it.
  void SetUp() override {
    if (!dir_ || !QFile::exists(dir_->filePath("relay.crt")))
      GTEST_SKIP() << "python3-aiosmtpd or openssl missing (scripts/install-deps.sh)";
  }

  // Starts a server whose settings suit the relay in all but the port, stores a request and sends
  // its notice as ANA. The tune function runs last, so a case can replace any of these settings.
  // Returns the text the operator gets: "OK" or the reason for the failure.
  static QString sendNotice(const std::function<void(appserver::MailSettings&)>& tune) {
    TestServer server(Storage::Sqlite, [&](appserver::ServerOptions& o) {
      o.mail.smtpHost = "127.0.0.1";
      // The relay's certificate is self-signed, so it serves as its own authority.
      o.mail.caFile = dir_->filePath("relay.crt");
      o.mail.user = "rqm";
      o.mail.password = "relay-secret";
      o.mail.timeoutMs = 3000;
      tune(o.mail);
    });
    server.addRequest("0001", "0000000007", "P", "ANA", "F0002");
    auto connection = server.connect("ANA");
    return connection->AppServer()
        .Call("EnviaEmail", {"0001", "0000000007", "F0002", "P", "ANA"})
        .toString();
  }

  static QTemporaryDir* dir_;
};

QTemporaryDir* MailRelayTest::dir_ = nullptr;

// The notice as the spool would hold it, and as the relay received it: the same message.
TEST_F(MailRelayTest, NoticeArrivesWholeThroughStartTlsAndLogin) {
  for (const QString mode : {"starttls", "tls"}) {
    SCOPED_TRACE(mode.toStdString());
    // A new relay for each mode, so the single message expected below is this mode's.
    Relay relay(mode, *dir_);
    ASSERT_NE(relay.port(), 0);
    EXPECT_EQ(sendNotice([&](appserver::MailSettings& m) {
                m.smtpPort = relay.port();
                m.security = mode == "tls" ? appserver::SmtpSecurity::Tls
                                           : appserver::SmtpSecurity::StartTls;
              }),
              "OK");
    ASSERT_EQ(relay.messages().size(), 1);
    const QByteArray message = relay.message(relay.messages().first());
    const qsizetype headerEnd = message.indexOf("\r\n\r\n");
    ASSERT_GT(headerEnd, 0) << message.toStdString();
    const QByteArray headers = message.left(headerEnd);
    const QString body = QString::fromUtf8(message.mid(headerEnd + 4));
    EXPECT_TRUE(headers.contains("From: rqm-appserver@localhost\r\n"));
    EXPECT_TRUE(headers.contains("To: carlos.pereira@example.com, ana.souza@example.com\r\n"));
    // The accented subject travels as one encoded word in plain ASCII: its UTF-8 bytes in Base64
    // between =?UTF-8?B? and ?=.
    EXPECT_TRUE(headers.contains(
        "Subject: =?UTF-8?B?" +
        QStringLiteral("Solicitação de Suprimento 0001/0000000007 - Pendente").toUtf8().toBase64() +
        "?=\r\n"));
    EXPECT_EQ(body, QStringLiteral("Solicitação de Suprimento\r\n\r\n"
                                   "Filial solicitante: 0001 Matriz São Paulo\r\n"
                                   "Número: 0000000007\r\n"
                                   "Fornecedor beneficiário: F0002 Rota Viagens\r\n"
                                   "Situação: P Pendente\r\n"
                                   "Solicitante: ANA Ana Paula Souza\r\n\r\n"));
  }
}

TEST_F(MailRelayTest, RelayFailuresReachTheOperator) {
  Relay starttls("starttls", *dir_);
  Relay plain("plain", *dir_);
  ASSERT_NE(starttls.port(), 0);
  ASSERT_NE(plain.port(), 0);
  // A port nobody listens on: taken, then given back.
  int closedPort = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  // A relay that takes the connection and never says a word.
  QTcpServer silent;
  // The system completes connections to a listening socket by itself, so the client gets through
  // and then waits in vain for a greeting.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  const struct {
    const char* name;
    // Changes only what makes the case fail. No case sets the security mode, so all of them run
    // with the default of MailSettings.
    std::function<void(appserver::MailSettings&)> tune;
    QString answer;
  } cases[] = {
      {"wrong password",
       [&](appserver::MailSettings& m) {
         m.smtpPort = starttls.port();
         m.password = "not-the-secret";
       },
       "O servidor de e-mail recusou o usuário e a senha configurados."},
      {"no relay listening", [&](appserver::MailSettings& m) { m.smtpPort = closedPort; },
       "Não foi possível conectar ao servidor de e-mail."},
      {"relay silent past the timeout",
       [&](appserver::MailSettings& m) {
         m.smtpPort = silent.serverPort();
         m.timeoutMs = 1000;
       },
       "O servidor de e-mail não respondeu a tempo."},
      {"relay offers no STARTTLS", [&](appserver::MailSettings& m) { m.smtpPort = plain.port(); },
       "Não foi possível estabelecer uma conexão segura com o servidor de e-mail."},
      {"certificate not trusted",
       [&](appserver::MailSettings& m) {
         m.smtpPort = starttls.port();
         // Made for the same name and address as the relay's certificate but with another key, so
         // the relay's cannot be verified against it.
         m.caFile = dir_->filePath("other.crt");
       },
       "Não foi possível estabelecer uma conexão segura com o servidor de e-mail."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sendNotice(c.tune), c.answer);
  }
  // Three of the cases do reach a relay, yet none may leave a message there: not after a refused
  // login or certificate, and not in clear text where STARTTLS is missing.
  EXPECT_TRUE(starttls.messages().isEmpty());
  EXPECT_TRUE(plain.messages().isEmpty());
}

}  // namespace
}  // namespace rqm::testing
