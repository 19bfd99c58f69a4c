// Opening a database connection from its setting and running scripts on it. For host/db, the
// module's database library (db/) and the application server only: module code never includes
// QtSql.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>

#include "host/db/DatabaseUrl.h"

namespace rqm::db {

// Opens a connection under `connectionName` (one per thread). The password comes from
// databasePassword(). On SQLite the connection gets the SQL functions NVL(a, b) and
// TO_NUMBER(x), foreign keys, a busy timeout so that concurrent writers wait, and WAL journal
// mode for files. Throws Exception with the database's message on failure and then leaves no
// connection of that name behind.
QSqlDatabase openConnection(const DatabaseUrl& url, const QString& connectionName);

// Closes the connection of that name, if any, and forgets it. Every QSqlDatabase copy of it
// must be gone (out of scope) first.
void closeConnection(const QString& connectionName);

// Runs the statements of a script in order; with `oneTransaction` inside one transaction that
// is rolled back when a statement fails. Throws Exception naming the failed statement.
void runScript(QSqlDatabase& db, const QString& script, Dialect dialect, bool oneTransaction);

// The text of a database error for the operator: the database's own message when it gave one.
QString databaseMessage(const QSqlError& error);

}  // namespace rqm::db
