// The module's tables, written down once: columns with their types, widths and nullability,
// primary and foreign keys, indexes. Each dialect's schema script of this folder is this
// definition in that dialect's words (createStatements gives the text, a test holds the scripts
// to it); the application server takes its stored columns, packet fields and statements from it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "host/db/DatabaseUrl.h"

namespace rqm::schema {

enum class ColumnType {
  Text,        // characters, up to the column's width
  Real,        // money and quantities, double precision
  Timestamp,   // date and time to the second
  Integer,     // 32 bits
  BigInteger,  // 64 bits; whole seconds since 1970 (UTC)
};

struct Column {
  QString name;
  ColumnType type = ColumnType::Text;
  int width = 0;  // characters, texts only
  bool required = false;
  QString referencedTable;  // empty, or the table whose key this one column names
  QString referencedColumn;
};

// A key of several columns naming a row of another table.
struct ForeignKey {
  QStringList columns;
  QString table;
  QStringList referencedColumns;
  bool cascadeDelete = false;
};

struct Index {
  QString name;
  QStringList columns;
};

struct Table {
  Table(QString tableName, QList<Column> tableColumns, QStringList key = {},
        QList<ForeignKey> foreign = {}, QList<Index> tableIndexes = {})
      : name(std::move(tableName)),
        columns(std::move(tableColumns)),
        primaryKey(std::move(key)),
        foreignKeys(std::move(foreign)),
        indexes(std::move(tableIndexes)) {}

  QString name;
  QList<Column> columns;
  QStringList primaryKey;
  QList<ForeignKey> foreignKeys;
  QList<Index> indexes;
  // The rows kept in the key's own order (SQLite: WITHOUT ROWID), one tree instead of two: for a
  // small table written by every confirm.
  bool keyOrdered = false;

  // The column called `name`; throws Exception when the table has none.
  const Column& column(const QString& name) const;
  bool isKey(const QString& column) const { return primaryKey.contains(column); }
};

// Every table of the module's database, in the order they are created.
const QList<Table>& tables();
// The table called `name`; throws Exception when there is none.
const Table& table(const QString& name);

// The column's type in the dialect's words, e.g. "VARCHAR(4) CHARACTER SET UTF8".
QString typeText(const Column& column, db::Dialect dialect);
// CREATE TABLE, then CREATE INDEX for each index: statements without the closing semicolon.
QStringList createStatements(const Table& table, db::Dialect dialect);

}  // namespace rqm::schema
