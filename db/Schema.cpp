/*
 * Reads SQL scripts from the Qt resources compiled into the program and runs them to build the
 * database. script() supplies the text, createSchema runs it in the form the dialect needs, and
 * prepareDemoDatabase calls it only when hasSchema finds the tables missing.
 */
#include "db/Schema.h"

#include <QFile>
#include <QFileInfo>

#include "host/data/Exceptions.h"
#include "host/db/SqlConnection.h"
#include "host/db/dtmDBGeral.h"

namespace rqm::schema {

QString script(const QString& relativePath) {
  QFile file(QStringLiteral(":/rqm/db/") + relativePath);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("The script db/%1 is not part of this build.").arg(relativePath));
  return QString::fromUtf8(file.readAll());
}

void createSchema(QSqlDatabase& db, db::Dialect dialect, bool withDemoData) {
  // Firebird makes new tables usable only once their definition is committed, so its schema
  // runs statement by statement; the other dialects take it in one transaction.
  const bool schemaInOneTransaction = dialect != db::Dialect::InterBase;
  db::runScript(db, script(db::dialectName(dialect) + QStringLiteral("/schema.sql")), dialect,
                schemaInOneTransaction);
  // Runs after the schema, whose tables it fills; one script serves all dialects.
  if (withDemoData) db::runScript(db, script(QStringLiteral("demo/demo.sql")), dialect, true);
}

void createSchema(dtmDBGeral& db, bool withDemoData) {
  QSqlDatabase connection = db.Database();
  createSchema(connection, db.Dialect(), withDemoData);
}

bool hasSchema(QSqlDatabase& db) {
  const QStringList tables = db.tables(QSql::Tables);
  // Ignores case because databases differ in how they report unquoted names.
  auto has = [&](const char* name) {
    return tables.contains(QLatin1String(name), Qt::CaseInsensitive);
  };
  // Three tables stand for the whole schema; the others are not checked.
  return has("FILIAL") && has("SOLISUPRI") && has("PARGERALRQM");
}

bool hasSchema(dtmDBGeral& db) {
  QSqlDatabase connection = db.Database();
  return hasSchema(connection);
}

QString prepareDemoDatabase(const QString& path) {
  // The absolute path keeps the URL valid for a process with another working directory.
  const QString url = QStringLiteral("sqlite:") + QFileInfo(path).absoluteFilePath();
  dtmDBGeral db(url);
  if (!hasSchema(db)) createSchema(db, true);
  return url;
}

}  // namespace rqm::schema
