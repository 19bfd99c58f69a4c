// The host's database module: one connection to the host database and its dialect.
#pragma once

#include <QString>
#include <memory>

#include "host/db/DatabaseUrl.h"

class QSqlDatabase;
class TADOIBQuery;
namespace rqm::db::firebird {
class Connection;
}

class dtmDBGeral {
 public:
  // Opens the connection of the setting (see DatabaseUrl). `connectionName` must be unique in the
  // process; empty gives a fresh one. Throws Exception with the database's message on failure.
  explicit dtmDBGeral(const QString& url, const QString& connectionName = {});
  ~dtmDBGeral();
  dtmDBGeral(const dtmDBGeral&) = delete;
  dtmDBGeral& operator=(const dtmDBGeral&) = delete;

  rqm::db::Dialect Dialect() const;
  const rqm::db::DatabaseUrl& Url() const;
  QString ConnectionName() const;
  // The connection itself, for host/db and the application server (include <QSqlDatabase>).
  QSqlDatabase Database() const;

  // The host's shared instance: lookup queries run on it unless they are given another one.
  static dtmDBGeral* Shared();
  // Opens the shared instance (closing any previous one) and returns it.
  static dtmDBGeral& OpenShared(const QString& url);
  static void CloseShared();

 private:
  friend class TADOIBQuery;
  // Queries that keep a prepared statement on this connection; they drop it when it closes.
  void attach(TADOIBQuery* query);
  void detach(TADOIBQuery* query);
  // On Firebird: the connection's statements through the client interface, kept prepared, and
  // its read-only read-committed transaction (FirebirdStatements.h); made on first use.
  rqm::db::firebird::Connection& firebirdStatements();

  struct Impl;
  std::unique_ptr<Impl> d_;
};
