#include "appserver/access/UsageLimits.h"

#include <QThread>

#include "appserver/rpc/Refusal.h"

namespace rqm::appserver {

int UsageLimits::count(const QString& key, int windowSeconds) {
  Statement row = sql_.run(
      QStringLiteral("SELECT NRCONTAGEM FROM LIMITEUSO WHERE DSCHAVE = ? AND DTINICIO > ?"),
      {key, now_ - windowSeconds});
  return row.next() ? row.value(0).toInt() : 0;
}

int UsageLimits::add(const QString& key, int windowSeconds) {
  for (int attempt = 0;; ++attempt) {
    try {
      int counted = 0;
      sql_.inTransaction([&] {
        sql_.run(QStringLiteral("DELETE FROM LIMITEUSO WHERE DSCHAVE = ? AND DTINICIO <= ?"),
                 {key, now_ - windowSeconds});
        Statement updated = sql_.run(
            QStringLiteral("UPDATE LIMITEUSO SET NRCONTAGEM = NRCONTAGEM + 1 WHERE DSCHAVE = ?"),
            {key});
        if (updated.numRowsAffected() == 0)
          sql_.run(QStringLiteral(
                       "INSERT INTO LIMITEUSO (DSCHAVE, NRCONTAGEM, DTINICIO) VALUES (?, 1, ?)"),
                   {key, now_});
        Statement row =
            sql_.run(QStringLiteral("SELECT NRCONTAGEM FROM LIMITEUSO WHERE DSCHAVE = ?"), {key});
        counted = row.next() ? row.value(0).toInt() : 1;
      });
      return counted;
    } catch (const DatabaseFailure&) {
      // Another instance inserted the same key at the same moment: count on its row.
      if (attempt == 2) throw;
    }
  }
}

bool UsageLimits::take(const QString& key, int windowSeconds, int max) {
  if (max <= 0) return false;
  // The row of a key stays (a success sets it to 0, an ended window starts over in place):
  // instances signing in at once then meet on one row's lock instead of racing to insert it.
  constexpr int kAttempts = 10;
  for (int attempt = 1;; ++attempt) {
    try {
      bool taken = false;
      sql_.inTransaction([&] {
        Statement restarted =
            sql_.run(QStringLiteral("UPDATE LIMITEUSO SET NRCONTAGEM = 1, DTINICIO = ? "
                                    "WHERE DSCHAVE = ? AND DTINICIO <= ?"),
                     {now_, key, now_ - windowSeconds});
        if (restarted.numRowsAffected() > 0) {
          taken = true;
          return;
        }
        Statement counted =
            sql_.run(QStringLiteral("UPDATE LIMITEUSO SET NRCONTAGEM = NRCONTAGEM + 1 "
                                    "WHERE DSCHAVE = ? AND NRCONTAGEM < ?"),
                     {key, max});
        if (counted.numRowsAffected() > 0) {
          taken = true;
          return;
        }
        Statement full =
            sql_.run(QStringLiteral("SELECT NRCONTAGEM FROM LIMITEUSO WHERE DSCHAVE = ?"), {key});
        if (full.next()) return;
        sql_.run(QStringLiteral(
                     "INSERT INTO LIMITEUSO (DSCHAVE, NRCONTAGEM, DTINICIO) VALUES (?, 1, ?)"),
                 {key, now_});
        taken = true;
      });
      return taken;
    } catch (const DatabaseFailure&) {
      // Another instance inserted the same key at the same moment: count on its row.
      if (attempt == kAttempts) throw;
      QThread::msleep(static_cast<unsigned long>(attempt));
    }
  }
}

// In a transaction of its own, which is retried when another instance's changed the same row
// at the same moment (a Firebird update conflict).
void UsageLimits::giveBack(const QString& key) {
  sql_.inTransaction([&] {
    sql_.run(QStringLiteral("UPDATE LIMITEUSO SET NRCONTAGEM = NRCONTAGEM - 1 "
                            "WHERE DSCHAVE = ? AND NRCONTAGEM > 0"),
             {key});
  });
}

int UsageLimits::secondsLeft(const QString& key, int windowSeconds) {
  Statement row =
      sql_.run(QStringLiteral("SELECT DTINICIO FROM LIMITEUSO WHERE DSCHAVE = ?"), {key});
  const qint64 start = row.next() ? row.value(0).toLongLong() : now_;
  return int(std::max<qint64>(1, start + windowSeconds - now_));
}

void UsageLimits::clear(const QString& key) {
  sql_.inTransaction([&] {
    sql_.run(QStringLiteral("UPDATE LIMITEUSO SET NRCONTAGEM = 0 WHERE DSCHAVE = ?"), {key});
  });
}

void UsageLimits::prune(int windowSeconds) {
  sql_.run(QStringLiteral("DELETE FROM LIMITEUSO WHERE DTINICIO <= ?"), {now_ - windowSeconds});
}

}  // namespace rqm::appserver
