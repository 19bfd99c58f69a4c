// Counters of limited actions in fixed time windows, kept in LIMITEUSO so that every instance
// over the database counts the same.
#pragma once

#include <QString>

#include "appserver/sql/Sql.h"

namespace rqm::appserver {

class UsageLimits {
 public:
  UsageLimits(Sql& sql, qint64 nowSeconds) : sql_(sql), now_(nowSeconds) {}

  // The count of `key` in its current window of `windowSeconds` (0 when none).
  int count(const QString& key, int windowSeconds);
  // Counts one more under `key` and returns the new count; a window that has ended starts over.
  int add(const QString& key, int windowSeconds);
  // Takes one more under `key` when its window holds fewer than `max`; false, counting
  // nothing, at the limit. One statement decides, so takers at once never pass the limit
  // together, on any instance.
  bool take(const QString& key, int windowSeconds, int max);
  // Gives back one taken under `key`.
  void giveBack(const QString& key);
  // The seconds until the window of `key` ends (at least 1).
  int secondsLeft(const QString& key, int windowSeconds);
  // Sets the count of `key` back to 0.
  void clear(const QString& key);
  // Forgets windows that ended more than `windowSeconds` ago.
  void prune(int windowSeconds);

 private:
  Sql& sql_;
  qint64 now_;
};

}  // namespace rqm::appserver
