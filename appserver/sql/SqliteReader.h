// Reading a SELECT on SQLite straight into a record packet, through SQLite's own interface: the
// texts go from the database's UTF-8 into the rows without passing through QVariant and UTF-16.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>

#include "appserver/sql/SqlBackend.h"
#include "appserver/sql/SqliteStatement.h"
#include "host/data/RecordPacket.h"

namespace rqm::appserver {

// Runs `statement` with `values` bound positionally on the SQLite connection `db` and reads its
// rows into a packet of `fields`; `columnOf[i]` is the column of field i, or -1 for a null field.
// Throws DatabaseFailure.
RecordPacket readSqlitePacket(QSqlDatabase& db, SqliteStatements& statements,
                              const QString& statement, const QVariantList& values,
                              const FieldDefs& fields, const QList<int>& columnOf);
// The same, handing each row to `each` as it is read instead of keeping it.
void readSqliteRows(QSqlDatabase& db, SqliteStatements& statements, const QString& statement,
                    const QVariantList& values, const FieldDefs& fields, const RowSources& sources,
                    const std::function<void(const Row&)>& each);

}  // namespace rqm::appserver
