#include "appserver/module/RequestNumbers.h"

#include <optional>

#include "appserver/rpc/Refusal.h"

namespace rqm::appserver {

namespace {

void createRow(Sql& sql, const QString& branch) {
  try {
    sql.run(QStringLiteral("INSERT INTO SEQSOLISUPRI (CDFILISOLI, NRULTSOLI) VALUES (?, 0)"),
            {branch});
  } catch (const DatabaseFailure& failure) {
    // Another transaction created the row first: start over, it now exists.
    throw DatabaseFailure(QSqlError(failure.Message(), {}, QSqlError::TransactionError), true);
  }
}

// SQLite: the update gives back the number it counted, one statement fewer under the writer's
// lock. Null where the branch has no row yet.
std::optional<qint64> countedUp(Sql& sql, const QString& branch, int count) {
  static const QString bump = QStringLiteral(
      "UPDATE SEQSOLISUPRI SET NRULTSOLI = NRULTSOLI + ? WHERE CDFILISOLI = ?"
      " RETURNING NRULTSOLI");
  Statement bumped = sql.run(bump, {count, branch});
  if (!bumped.next()) return std::nullopt;
  return bumped.value(0).toLongLong();
}

}  // namespace

qint64 RequestNumbers::countUp(Sql& sql, const QString& branch, int count) {
  if (sql.dialect() == db::Dialect::Sqlite) {
    if (const std::optional<qint64> last = countedUp(sql, branch, count)) return *last;
    createRow(sql, branch);
    if (const std::optional<qint64> last = countedUp(sql, branch, count)) return *last;
  }
  const QString bump =
      QStringLiteral("UPDATE SEQSOLISUPRI SET NRULTSOLI = NRULTSOLI + ? WHERE CDFILISOLI = ?");
  if (sql.run(bump, {count, branch}).numRowsAffected() == 0) {
    createRow(sql, branch);
    sql.run(bump, {count, branch});
  }
  Statement last =
      sql.run(QStringLiteral("SELECT NRULTSOLI FROM SEQSOLISUPRI WHERE CDFILISOLI = ?"), {branch});
  last.next();
  return last.value(0).toLongLong();
}

qint64 RequestNumbers::take(Sql& sql, const QString& branch) {
  if (!usesBlocks(sql)) return countUp(sql, branch, 1);
  std::lock_guard lock(mutex_);
  std::set<qint64>& free = free_[branch];
  if (free.empty()) {
    // The block is counted up and committed beside the confirm's transaction, which goes on.
    qint64 last = 0;
    sql.inTransaction([&] { last = countUp(sql, branch, blockSize_); });
    for (qint64 n = last - blockSize_ + 1; n <= last; ++n)
      free.insert(n);
  }
  const qint64 number = *free.begin();
  free.erase(free.begin());
  return number;
}

void RequestNumbers::giveBack(Sql& sql, const QString& branch, qint64 number) {
  if (!usesBlocks(sql)) return;  // the confirm's rollback gives it back
  std::lock_guard lock(mutex_);
  free_[branch].insert(number);
}

}  // namespace rqm::appserver
