// What the web tests share: the real application server over a fresh SQLite demo database,
// and a child process spoken to one JSON message a line, as the web host speaks to a session.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "appserver/ServerOptions.h"
#include "support/ScreenDatabase.h"

namespace rqm::appserver {
class AppServer;
}

namespace rqm::harness {
// The database kind by name in the tests' listing.
inline void PrintTo(ScreenDatabaseKind kind, std::ostream* out) {
  *out << (kind == ScreenDatabaseKind::Firebird ? "Firebird" : "SQLite");
}
}  // namespace rqm::harness

namespace rqm::webtest {

// The application server over the demo data: a fresh SQLite database, or the Firebird test
// server's database reset to the demo data and held by this test alone.
class DemoBackend {
 public:
  // `adjust` may change the server's settings before it starts.
  explicit DemoBackend(harness::ScreenDatabaseKind kind = harness::ScreenDatabaseKind::Sqlite,
                       const std::function<void(appserver::ServerOptions&)>& adjust = {});
  ~DemoBackend();
  QString databaseUrl() const { return database_->url(); }
  // The test's own connection, to look into the database.
  harness::ScreenDatabase& database() { return *database_; }
  int port() const;
  QString dir() const { return dir_.path(); }
  // The server goes away, as when its machine fails.
  void stopServer();

 private:
  QTemporaryDir dir_;
  std::unique_ptr<harness::ScreenDatabase> database_;
  std::unique_ptr<appserver::AppServer> server_;
};

// The kinds of database the web tests run on, named for the test's name.
std::string databaseName(const ::testing::TestParamInfo<harness::ScreenDatabaseKind>& info);
// False, with the test skipped (failed in CI), when `kind` is Firebird and no Firebird test server
// is configured (RQM_FIREBIRD_URL).
bool databaseAvailable(harness::ScreenDatabaseKind kind);

// A started program with pipes on its standard input and output; its standard error goes to
// `errorFile` when one is given.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& errorFile = {});
  ~ChildProcess();  // kills it when it still runs
  pid_t pid() const { return pid_; }

  void writeLine(const QByteArray& line);
  void write(const QJsonObject& json);
  void closeInput();
  // The next line of its output, or an empty optional after `timeoutMs` or at its end.
  std::optional<QByteArray> readLine(int timeoutMs);
  // Waits for it to end and returns its exit status, or -1 after `timeoutMs`.
  int wait(int timeoutMs);
  bool running();

 private:
  pid_t pid_ = 0;
  int in_ = -1, out_ = -1;
  QByteArray buffer_;
  bool reaped_ = false;
  int status_ = 0;
};

// A session process as the web host starts it, signed in as `operatorCode`.
class SessionClient {
 public:
  // `package` is the module's package unless another is named (a test fixture's).
  SessionClient(const DemoBackend& backend, const QString& operatorCode, const QString& password,
                const std::string& package = {});

  ChildProcess& process() { return process_; }
  // Sends an operation with the next sequence number and returns that number.
  int send(QJsonObject op);
  // Reads messages until one satisfies `match`; every message read is kept in `received`.
  // Fails the test (and returns an empty object) after `timeoutMs`.
  QJsonObject waitFor(const std::function<bool(const QJsonObject&)>& match, int timeoutMs = 20000);
  // The answer to operation `seq`: "done" or "refused".
  QJsonObject answerTo(int seq);
  // Waits for the answer to `seq` and returns everything that came with it.
  QList<QJsonObject> exchange(QJsonObject op);

  QList<QJsonObject> received;

 private:
  ChildProcess process_;
  int seq_ = 0;
};

// The state of `control` on `form` as a page knows it after `messages`.
QJsonObject controlIn(const QList<QJsonObject>& messages, const QString& form,
                      const QString& control);
bool formOpen(const QList<QJsonObject>& messages, const QString& form);

}  // namespace rqm::webtest
