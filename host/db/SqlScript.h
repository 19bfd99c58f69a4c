// Splitting of SQL scripts into statements, and the dialect form of the demo data's dates.
#pragma once

#include <QDate>
#include <QStringList>

#include "host/db/DatabaseUrl.h"

namespace rqm::db {

// The statements of a script, in order, without comments. A statement ends at the terminator
// (";" at first) outside quotes and comments; "SET TERM <new> <old>" changes the terminator as
// isql does, so that procedure bodies may hold semicolons.
QStringList splitSqlScript(const QString& script);

// Rewrites the date escapes {ts 'YYYY-MM-DD HH:MM:SS'} and {ts 'today[+-]N HH:MM:SS'} (N days
// from `today`) into the dialect's literal. Throws Exception on a malformed escape.
QString resolveDateEscapes(const QString& statement, Dialect dialect, const QDate& today);

}  // namespace rqm::db
