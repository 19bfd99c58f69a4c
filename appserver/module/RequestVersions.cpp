#include "appserver/module/RequestVersions.h"

#include <sodium.h>

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdint>

#include "db/Tables.h"

Q_DECLARE_LOGGING_CATEGORY(lcAppServer)

namespace rqm::appserver::RequestVersions {

namespace {

// Random rather than counted: instances need no shared counter, and a request deleted and made
// again under the same key can never come back to a version an instance still keeps. Never 0,
// the version prepare() gives.
qint64 newVersion() {
  std::uint64_t bits = 0;
  randombytes_buf(&bits, sizeof bits);
  return qint64((bits & std::uint64_t(INT64_MAX)) | 1u);
}

}  // namespace

void drop(Sql& sql, const QString& branch, const QString& number) {
  sql.run(QStringLiteral("DELETE FROM VERSAOSOLI WHERE CDFILISOLI = ? AND NRSOLISUPRI = ?"),
          {branch, number});
}

void move(Sql& sql, const QString& branch, const QString& number) {
  const qint64 version = newVersion();
  // One statement where the dialect has one: this runs under the writer's lock of every confirm.
  switch (sql.dialect()) {
    case db::Dialect::Sqlite:
      sql.run(QStringLiteral("INSERT INTO VERSAOSOLI (CDFILISOLI, NRSOLISUPRI, NRVERSAO)"
                             " VALUES (?, ?, ?) ON CONFLICT (CDFILISOLI, NRSOLISUPRI)"
                             " DO UPDATE SET NRVERSAO = excluded.NRVERSAO"),
              {branch, number, version});
      return;
    case db::Dialect::InterBase:
      sql.run(QStringLiteral("UPDATE OR INSERT INTO VERSAOSOLI (CDFILISOLI, NRSOLISUPRI, NRVERSAO)"
                             " VALUES (?, ?, ?) MATCHING (CDFILISOLI, NRSOLISUPRI)"),
              {branch, number, version});
      return;
    case db::Dialect::MsSql:
    case db::Dialect::Oracle:
      break;
  }
  const Statement updated = sql.run(
      QStringLiteral("UPDATE VERSAOSOLI SET NRVERSAO = ? WHERE CDFILISOLI = ? AND NRSOLISUPRI = ?"),
      {version, branch, number});
  if (updated.numRowsAffected() > 0) return;
  sql.run(
      QStringLiteral("INSERT INTO VERSAOSOLI (CDFILISOLI, NRSOLISUPRI, NRVERSAO) VALUES (?, ?, ?)"),
      {branch, number, version});
}

void prepare(QSqlDatabase& db, db::Dialect dialect) {
  if (!db.tables().contains(QStringLiteral("VERSAOSOLI"), Qt::CaseInsensitive)) {
    for (const QString& statement :
         schema::createStatements(schema::table(QStringLiteral("VERSAOSOLI")), dialect)) {
      QSqlQuery create(db);
      // Another instance starting at the same time may have made it first.
      if (!create.exec(statement) &&
          !db.tables().contains(QStringLiteral("VERSAOSOLI"), Qt::CaseInsensitive))
        qCWarning(lcAppServer).noquote()
            << "could not create VERSAOSOLI:" << create.lastError().text();
    }
  }
  // Requests stored before the table existed, or by other means: never kept by any instance
  // (a request without a version is read afresh every time), so any first version will do.
  QSqlQuery fill(db);
  if (!fill.exec(
          QStringLiteral("INSERT INTO VERSAOSOLI (CDFILISOLI, NRSOLISUPRI, NRVERSAO)"
                         " SELECT s.CDFILISOLI, s.NRSOLISUPRI, 0 FROM SOLISUPRI s WHERE NOT EXISTS"
                         " (SELECT 1 FROM VERSAOSOLI v"
                         " WHERE v.CDFILISOLI = s.CDFILISOLI AND v.NRSOLISUPRI = s.NRSOLISUPRI)")))
    qCInfo(lcAppServer).noquote() << "requests without a version stay uncached:"
                                  << fill.lastError().text();
}

}  // namespace rqm::appserver::RequestVersions
