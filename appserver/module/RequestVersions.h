// The stored version of each request and its lines (VERSAOSOLI): every change the server makes
// to a request or its lines writes a new one in the same transaction, so that any instance can
// tell whether an item answer it keeps still is what is stored.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "appserver/sql/Sql.h"
#include "host/db/DatabaseUrl.h"

namespace rqm::appserver {

namespace RequestVersions {

// Inside the writing transaction: the request has changed (or was created); it gets a new
// version, one no earlier state of it had.
void move(Sql& sql, const QString& branch, const QString& number);
// Inside the writing transaction: the request is gone.
void drop(Sql& sql, const QString& branch, const QString& number);

// At start: creates VERSAOSOLI on a database made before it existed, and gives every request
// that has no version yet the first one. A request without a version is always read afresh.
void prepare(QSqlDatabase& db, db::Dialect dialect);

}  // namespace RequestVersions

}  // namespace rqm::appserver
