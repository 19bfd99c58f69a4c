// Databases for the database tests: a fresh SQLite demo database, the Firebird test server that
// scripts/firebird.sh starts, and new Firebird databases on it.
#pragma once

#include <QString>
#include <memory>

#include "host/db/DatabaseUrl.h"
#include "host/db/dtmDBGeral.h"

namespace rqm::dbtest {

// The Firebird test database (RQM_FIREBIRD_URL), empty or not. When none is configured the
// current test is skipped outside CI and fails in CI (CI=true); the result is then empty and
// the caller must return.
QString firebirdUrlOrSkip();

// A new, empty UTF8 Firebird database on the test server, made with isql-fb in RQM_FIREBIRD_DIR.
// Throws Exception when that fails.
QString createFirebirdDatabase(const QString& baseName);

// A connection to a database of `dialect` holding the schema and the demo data: a new SQLite
// file per call, or the shared Firebird test database, loaded once under a file lock. Null when
// the Firebird test was skipped (see firebirdUrlOrSkip).
std::unique_ptr<dtmDBGeral> openDemoDatabase(db::Dialect dialect);

}  // namespace rqm::dbtest
