// The database setting: a URL-like text naming the dialect and where the database is.
#pragma once

#include <QString>

namespace rqm::db {

enum class Dialect { Sqlite, InterBase, MsSql, Oracle };

// "sqlite", "interbase", "mssql", "oracle": the scheme of the URL and the folder under db/.
QString dialectName(Dialect dialect);

// Forms:
//   sqlite:/abs/path.db                 sqlite::memory:
//   interbase://user@127.0.0.1:3050//abs/path.fdb
//   mssql://user@dsn-or-host[:port]/database
//   oracle://user@host:port/service
// A password is never part of the URL: it comes from the environment (databasePassword()).
struct DatabaseUrl {
  Dialect dialect = Dialect::Sqlite;
  QString path;  // file of sqlite and interbase, database of mssql, service of oracle
  QString host;
  int port = 0;  // 0: the driver's default
  QString user;

  // Throws Exception with a message that names what is wrong.
  static DatabaseUrl parse(const QString& url);
  // The URL again, without secrets; for messages and logs.
  QString display() const;
};

// The password for a connection: the environment variable RQM_DB_PASSWORD, else the contents of
// the file named by RQM_DB_PASSWORD_FILE, which must be readable by its owner only. Empty when
// neither is set. Throws Exception when the file is missing or others may read it.
QString databasePassword();

}  // namespace rqm::db
