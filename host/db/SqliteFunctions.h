// The SQL functions that let the generic (Oracle-style) statement texts run on SQLite.
#pragma once

class QSqlDatabase;

namespace rqm::db {

// Registers NVL(a, b) and TO_NUMBER(x) on an open QSQLITE connection; throws Exception when the
// connection has no SQLite handle.
void registerSqliteFunctions(QSqlDatabase& db);

}  // namespace rqm::db
