/*
 * Copies tables of the host database whole into a SQLite file. refreshLocalCache first resolves
 * the requested names against the source, then opens the file under a connection name of its own
 * and has copyTable rebuild and fill the tables inside one transaction. A failure while copying
 * rolls the transaction back, closes the cache connection and passes the exception on. The source
 * connection is only read and stays open for its owner.
 */
#include "host/db/LocalCache.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include "host/data/Exceptions.h"
#include "host/db/SqlConnection.h"
#include "host/db/dtmDBGeral.h"

namespace rqm::db {

namespace {

QString columnType(const QMetaType& type) {
  switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return QStringLiteral("INTEGER");
    case QMetaType::Double:
    case QMetaType::Float:
      return QStringLiteral("DOUBLE");
    default:
      return QStringLiteral("TEXT");
  }
}

// Dates keep the form the SQLite schema uses.
QVariant cacheValue(const QVariant& value) {
  if (value.isNull()) return value;
  // Fractions of a second are dropped: 14:07:09.250 on 5 March 2024 becomes "2024-03-05T14:07:09".
  if (value.metaType().id() == QMetaType::QDateTime)
    return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  if (value.metaType().id() == QMetaType::QDate) return value.toDate().toString(Qt::ISODate);
  return value;
}

// Without a statement it runs the one already prepared in the query, with the values bound to it.
void execOrThrow(QSqlQuery& query, const QString& statement = {}) {
  const bool ok = statement.isEmpty() ? query.exec() : query.exec(statement);
  if (!ok)
    throw Exception(QStringLiteral("Local cache: %1").arg(databaseMessage(query.lastError())));
}

// The source's own spelling of each requested table; refuses names that are not its tables.
QStringList sourceTables(QSqlDatabase& source, const QStringList& requested) {
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
  const QStringList existing = source.tables(QSql::Tables);
  QStringList result;
  for (const QString& name : requested) {
    QString found;
    // The name must look like a plain identifier and match a table without regard to case:
    // "filial" yields "FILIAL" if the source spells it so. With several matches the last one wins.
    if (identifier.match(name).hasMatch())
      for (const QString& table : existing)
        if (table.compare(name, Qt::CaseInsensitive) == 0) found = table;
    if (found.isEmpty())
      throw Exception(
          QStringLiteral("Local cache: \"%1\" is not a table of the host database.").arg(name));
    result.append(found);
  }
  return result;
}

void copyTable(QSqlDatabase& source, QSqlDatabase& cache, const QString& table) {
  const QSqlRecord columns = source.record(table);
  QStringList sourceColumns, cacheColumns, markers;
  for (int i = 0; i < columns.count(); ++i) {
    // The three lists grow in step, so position i means the same column in the SELECT, the new
    // table and the INSERT.
    const QSqlField column = columns.field(i);
    sourceColumns.append(source.driver()->escapeIdentifier(column.name(), QSqlDriver::FieldName));
    cacheColumns.append(cache.driver()->escapeIdentifier(column.name(), QSqlDriver::FieldName) +
                        u' ' + columnType(column.metaType()));
    markers.append(QStringLiteral("?"));
  }
  const QString cacheTable = cache.driver()->escapeIdentifier(table, QSqlDriver::TableName);

  QSqlQuery write(cache);
  execOrThrow(write, QStringLiteral("DROP TABLE IF EXISTS %1").arg(cacheTable));
  execOrThrow(write,
              QStringLiteral("CREATE TABLE %1 (%2)").arg(cacheTable, cacheColumns.join(u", ")));
  // Can only be prepared once the table exists; it is then run once per row.
  if (!write.prepare(
          QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(cacheTable, markers.join(u", "))))
    throw Exception(QStringLiteral("Local cache: %1").arg(databaseMessage(write.lastError())));

  QSqlQuery read(source);
  // Spares Qt from keeping the rows already read in memory.
  read.setForwardOnly(true);
  execOrThrow(read, QStringLiteral("SELECT %1 FROM %2")
                        .arg(sourceColumns.join(u", "),
                             source.driver()->escapeIdentifier(table, QSqlDriver::TableName)));
  while (read.next()) {
    for (int i = 0; i < columns.count(); ++i)
      write.bindValue(i, cacheValue(read.value(i)));
    execOrThrow(write);
  }
  // next() returns false both at the end and on an error; without this check a table cut short
  // would be committed.
  if (read.lastError().isValid())
    throw Exception(QStringLiteral("Local cache: %1").arg(databaseMessage(read.lastError())));
}

}  // namespace

QString localCacheFile() {
  // A variable that is set but empty counts as not set.
  const QString configured = qEnvironmentVariable("RQM_LOCAL_CACHE");
  if (!configured.isEmpty()) return configured;
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
      .filePath(QStringLiteral("rqm-local-cache.db"));
}

void refreshLocalCache(dtmDBGeral& source, const QString& cacheFile, const QStringList& tables) {
  QSqlDatabase sourceDb = source.Database();
  const QStringList names = sourceTables(sourceDb, tables);
  QDir().mkpath(QFileInfo(cacheFile).absolutePath());

  static QAtomicInteger<int> counter;
  // Qt finds connections by name, so each refresh takes a new one ("rqm-local-cache-1", then
  // "rqm-local-cache-2") and does not replace that of another refresh still running.
  const QString connection =
      QStringLiteral("rqm-local-cache-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
  DatabaseUrl url;
  url.dialect = Dialect::Sqlite;
  url.path = cacheFile;
  try {
    // Lives inside the try block so that it is destroyed before closeConnection removes the name;
    // Qt warns when a connection is removed while still referred to.
    QSqlDatabase cache = openConnection(url, connection);
    if (!cache.transaction())
      throw Exception(QStringLiteral("Local cache: %1").arg(databaseMessage(cache.lastError())));
    try {
      for (const QString& table : names)
        copyTable(sourceDb, cache, table);
      if (!cache.commit())
        throw Exception(QStringLiteral("Local cache: %1").arg(databaseMessage(cache.lastError())));
    } catch (...) {
      cache.rollback();
      throw;
    }
  } catch (...) {
    // Also fits a failed openConnection: the name is then already gone and closeConnection returns
    // at once.
    closeConnection(connection);
    throw;
  }
  closeConnection(connection);
}

void AtualizaLocalCache(const QStringList& tables) {
  dtmDBGeral* shared = dtmDBGeral::Shared();
  if (!shared) throw Exception(QStringLiteral("Local cache: no database connection is open."));
  refreshLocalCache(*shared, localCacheFile(), tables);
}

}  // namespace rqm::db
