// Running statements on the module's database with bound parameters, and the values each
// dialect stores.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <functional>

#include "host/data/FieldTypes.h"
#include "host/db/DatabaseUrl.h"

namespace rqm::appserver {

class Sql {
 public:
  Sql(QSqlDatabase& db, db::Dialect dialect) : db_(db), dialect_(dialect) {}

  db::Dialect dialect() const { return dialect_; }
  QSqlDatabase& database() { return db_; }

  // Prepares, binds positionally and runs; throws DatabaseFailure.
  QSqlQuery run(const QString& statement, const QVariantList& values = {});
  // The value to bind for a field of the given type: empty texts become null, date-times the
  // dialect's form.
  QVariant bindable(TFieldType type, const QVariant& value) const;
  // A column value read back as the field type's QVariant (null: invalid).
  static QVariant readable(TFieldType type, const QVariant& value);

  // Runs `work` in one transaction, again (up to a few times) when the database reports a
  // conflict with a concurrent transaction.
  void inTransaction(const std::function<void()>& work);

 private:
  [[noreturn]] void fail(const QSqlError& error) const;
  void begin();

  QSqlDatabase& db_;
  db::Dialect dialect_;
};

}  // namespace rqm::appserver
