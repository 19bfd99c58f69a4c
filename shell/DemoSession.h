// The demo: a SQLite demo database (created on first use, reused after) and the application
// server inside this process on a free loopback port.
#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace rqm::appserver {
class AppServer;
}

namespace rqm::shell {

struct OperatorEntry {
  QString code;
  QString name;
};

class DemoSession {
 public:
  // `reset`: throw the old demo data away first.
  DemoSession(QString dir, bool reset);
  ~DemoSession();  // stops the server
  DemoSession(const DemoSession&) = delete;
  DemoSession& operator=(const DemoSession&) = delete;

  // Prepares the database, opens it as the host database and starts the server. Throws
  // Exception when it cannot.
  void start();
  QString databasePath() const;
  QString databaseUrl() const { return databaseUrl_; }
  int port() const;

 private:
  QString dir_;
  bool reset_;
  QString databaseUrl_;
  std::unique_ptr<appserver::AppServer> server_;
};

// The operators of the host database, by code.
QList<OperatorEntry> registeredOperators();

}  // namespace rqm::shell
