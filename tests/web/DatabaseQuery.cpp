// Prints what a SELECT finds in a database, for the browser test's checks after each step, the
// same on SQLite and Firebird: one line a row, its columns separated by tabs.
// Usage: rqm_web_query DATABASE_URL STATEMENT (a password as for rqm-db: RQM_DB_PASSWORD).
#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "host/db/DatabaseUrl.h"
#include "host/db/SqlConnection.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: rqm_web_query DATABASE_URL STATEMENT\n");
    return 2;
  }
  int status = 0;
  try {
    QSqlDatabase db = rqm::db::openConnection(rqm::db::DatabaseUrl::parse(args[1]), "query");
    QSqlQuery query(db);
    if (!query.exec(args[2])) {
      std::fprintf(stderr, "%s\n", qPrintable(rqm::db::databaseMessage(query.lastError())));
      status = 1;
    }
    while (status == 0 && query.next()) {
      QStringList columns;
      for (int i = 0; i < query.record().count(); ++i)
        columns.append(query.value(i).toString().trimmed());
      std::printf("%s\n", columns.join(u'\t').toUtf8().constData());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  rqm::db::closeConnection("query");
  return status;
}
