// The one place where the texts of the statements on a defined table are made: keyed SELECT,
// INSERT, keyed UPDATE and DELETE, with a placeholder for each value. Only columns of the
// table's definition go into a text, so no name from outside ever reaches the SQL.
#pragma once

#include <QString>
#include <QStringList>

#include "db/Tables.h"

namespace rqm::appserver {

class TableStatements {
 public:
  explicit TableStatements(const schema::Table& table) : table_(table) {}

  // SELECT <columns> FROM <table> WHERE <key column> = ? AND ...; binds the key in its order.
  QString selectByKey(const QStringList& columns) const;
  // INSERT INTO <table> (<columns>) VALUES (?, ...).
  QString insert(const QStringList& columns) const;
  // UPDATE <table> SET <column> = ?, ... WHERE <key column> = ? AND ...; binds the new values,
  // then the key.
  QString updateByKey(const QStringList& columns) const;
  // DELETE FROM <table> WHERE <column> = ? AND ...; the whole key when `columns` is empty.
  QString deleteWhere(const QStringList& columns = {}) const;

  const schema::Table& table() const { return table_; }

 private:
  // The names joined by `separator`, each followed by `suffix`; throws Exception for a name the
  // table does not define.
  QString columnList(const QStringList& columns, const QString& suffix,
                     const QString& separator) const;
  QString keyCondition(const QStringList& columns) const;

  const schema::Table& table_;
};

}  // namespace rqm::appserver
