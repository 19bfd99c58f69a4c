/*
 * Sends request notices through the server's "EnviaEmail" call and checks where they end up: as a
 * message file in the spool directory, as an error text, or at an SMTP relay. Each test starts its
 * own TestServer, adds a request to its database and then hands that request's codes to the call
 * through one shared helper. For the SMTP case the test plays the relay itself on a second thread,
 * which must be listening before the server is built and must have ended before its record is
 * read.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <future>
#include <memory>

#include "support/TestServer.h"

namespace rqm::testing {
namespace {

// Connects as ANA whatever operator the arguments name, and returns the answer as plain text, "OK"
// or an error message. The supplier comes third in the arguments, while addRequest takes it last.
QString sendNotice(const TestServer& server, const QStringList& args) {
  auto connection = server.connect("ANA");
  QList<TRemoteArg> remote;
  for (const QString& a : args)
    remote.append(a);
  return connection->AppServer().Call("EnviaEmail", remote).toString();
}

TEST(MailTest, NoticeIsSpooledAsAMessageFile) {
  TestServer server;
  server.addRequest("0001", "0000000007", "P", "ANA", "F0002");
  EXPECT_EQ(sendNotice(server, {"0001", "0000000007", "F0002", "P", "ANA"}), "OK");
  const QStringList files = QDir(server.spoolDir()).entryList({"*.eml"}, QDir::Files);
  // One file serves both recipients; a file per recipient would give two here.
  ASSERT_EQ(files.size(), 1);
  QFile file(QDir(server.spoolDir()).filePath(files.first()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray message = file.readAll();
  const qsizetype headerEnd = message.indexOf("\r\n\r\n");
  ASSERT_GT(headerEnd, 0);
  // The cut drops the CRLF of the last header, so a check ending in "\r\n" holds only for a header
  // that another one follows.
  const QByteArray headers = message.left(headerEnd);
  const QString body = QString::fromUtf8(message.mid(headerEnd + 4));
  EXPECT_TRUE(headers.startsWith("Date: Fri, 18 Dec 2026 10:30:00 "));
  EXPECT_TRUE(headers.contains("\r\nFrom: rqm-appserver@localhost\r\n"));
  // The approving managers of F0002 (CARLOS; MARIA has no address) and the raiser.
  EXPECT_TRUE(headers.contains("\r\nTo: carlos.pereira@example.com, ana.souza@example.com\r\n"))
      << headers.toStdString();
  EXPECT_TRUE(headers.contains("\r\nSubject: =?UTF-8?B?"));
  EXPECT_TRUE(headers.contains("\r\nMessage-ID: <"));
  EXPECT_TRUE(headers.contains("\r\nContent-Type: text/plain; charset=UTF-8"));
  // An empty line written with CRLF keeps a carriage return between its two line feeds, so it does
  // not match here.
  EXPECT_FALSE(message.contains("\n\n")) << "bare line feeds";
  EXPECT_TRUE(body.contains("Número: 0000000007"));
  EXPECT_TRUE(body.contains("Fornecedor beneficiário: F0002 Rota Viagens"));
  EXPECT_TRUE(body.contains("Situação: P Pendente"));
  EXPECT_TRUE(body.contains("Solicitante: ANA Ana Paula Souza"));
}

TEST(MailTest, FailuresAreAnsweredAsText) {
  TestServer server;
  server.addRequest("0001", "0000000007", "P", "MARIA", "F0005");  // no manager, no address
  EXPECT_EQ(sendNotice(server, {"0001", "0000000099", "F0005", "P", "MARIA"}),
            "A solicitação 0001/0000000099 não existe.");
  EXPECT_TRUE(sendNotice(server, {"0001", "0000000007", "F0005", "P", "MARIA"}).contains("e-mail"));
  // Neither failure may leave a message behind.
  EXPECT_TRUE(QDir(server.spoolDir()).entryList({"*.eml"}, QDir::Files).isEmpty());
}

// A one-connection SMTP relay on loopback that records what it is sent.
TEST(MailTest, NoticeGoesThroughTheSmtpRelay) {
  // No lock guards this: the relay thread writes it, and the test reads it only after
  // session->wait().
  QByteArray received;
  std::promise<int> listening;
  // A QThread, not a std::thread: Qt adopts a foreign thread that uses its objects and keeps
  // that thread's data for good, which the leak checker reports.
  std::unique_ptr<QThread> session(QThread::create([&] {
    // Created inside the thread that uses it, where the blocking waitFor calls replace an event
    // loop. Port 0 lets the system pick a free port, and a promised 0 means that listening failed.
    QTcpServer relay;
    listening.set_value(relay.listen(QHostAddress::LocalHost, 0) ? relay.serverPort() : 0);
    if (!relay.waitForNewConnection(10000)) return;
    QTcpSocket* socket = relay.nextPendingConnection();
    const auto send = [&](const QByteArray& line) {
      socket->write(line + "\r\n");
      socket->waitForBytesWritten(2000);
    };
    send("220 relay ready");
    bool inData = false;
    QByteArray buffer;
    while (socket->waitForReadyRead(5000)) {
      // TCP keeps no line boundaries: after "DATA\r\nSub" the inner loop takes DATA and leaves
      // "Sub" for the next read.
      buffer += socket->readAll();
      qsizetype end;
      while ((end = buffer.indexOf("\r\n")) >= 0) {
        const QByteArray line = buffer.left(end);
        buffer.remove(0, end + 2);
        // Lines are recorded with a bare line feed, which is why the checks at the end look for
        // "\n".
        received += line + "\n";
        // Tested before the commands, because a message line that reads QUIT is text until the
        // lone dot.
        if (inData) {
          if (line == ".") {
            inData = false;
            send("250 queued");
          }
        } else if (line.startsWith("EHLO")) {
          // The hyphen announces a further reply line; the space after the next 250 marks the
          // last.
          send("250-relay");
          send("250 8BITMIME");
        } else if (line == "DATA") {
          inData = true;
          send("354 go on");
        } else if (line == "QUIT") {
          send("221 bye");
          return;
        } else {
          send("250 ok");
        }
      }
    }
  }));
  session->start();
  const int relayPort = listening.get_future().get();
  ASSERT_NE(relayPort, 0);
  TestServer server(Storage::Sqlite, [&](appserver::ServerOptions& o) {
    o.mail.smtpHost = "127.0.0.1";
    o.mail.smtpPort = relayPort;
    o.mail.security = appserver::SmtpSecurity::None;
    o.mail.alwaysTo = {"compras@example.com"};
  });
  server.addRequest("0001", "0000000007", "P", "ANA", "F0001");
  EXPECT_EQ(sendNotice(server, {"0001", "0000000007", "F0001", "P", "ANA"}), "OK");
  session->wait();
  EXPECT_TRUE(received.contains("MAIL FROM:<rqm-appserver@localhost>\n"));
  EXPECT_TRUE(received.contains("RCPT TO:<carlos.pereira@example.com>\n"));
  EXPECT_TRUE(received.contains("RCPT TO:<compras@example.com>\n"));
  EXPECT_TRUE(received.contains("Subject: =?UTF-8?B?"));
  EXPECT_TRUE(received.contains("\n.\n"));
}

}  // namespace
}  // namespace rqm::testing
