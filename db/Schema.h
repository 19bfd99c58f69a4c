// The module's database: the schema of each dialect and the demo data (the scripts of this
// folder, embedded in the library), for the application server, the tools, the demo and the
// tests. The host's database layer (host/db) knows none of these tables.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "host/db/DatabaseUrl.h"

class dtmDBGeral;

namespace rqm::schema {

// The embedded text of a script of db/, e.g. "sqlite/schema.sql" or "demo/demo.sql". Throws
// Exception when the build holds no such script.
QString script(const QString& relativePath);

// Runs <dialect>/schema.sql and, when asked, the demo data of demo/. Meant for a new, empty
// database. Throws Exception naming the failed statement.
void createSchema(QSqlDatabase& db, db::Dialect dialect, bool withDemoData);
void createSchema(dtmDBGeral& db, bool withDemoData);

// Whether the module's tables are there.
bool hasSchema(QSqlDatabase& db);
bool hasSchema(dtmDBGeral& db);

// The SQLite demo database at `path`: created with the schema and the demo data when the file
// is missing or empty, reused otherwise. Returns its URL.
QString prepareDemoDatabase(const QString& path);

}  // namespace rqm::schema
