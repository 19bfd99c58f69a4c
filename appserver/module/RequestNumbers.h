// The numbers of new requests, per requesting branch, counted in SEQSOLISUPRI.
#pragma once

#include <QString>
#include <map>
#include <mutex>
#include <set>

#include "appserver/sql/Sql.h"

namespace rqm::appserver {

// With blocks of one a confirm counts its number up in its own transaction: the
// numbers of stored requests follow one another without gaps, and confirms of one branch queue
// on the branch's row until each commits. With larger blocks (several instances on one
// database server) an instance counts a whole block up in a short transaction of its own and
// hands its numbers out: confirms no longer queue on the row, a number a failed confirm gave
// back is handed out again, and what is left of a block when the instance stops is a gap.
// Blocks need a database that runs a transaction beside another on one connection (Firebird);
// elsewhere numbers are taken one at a time.
class RequestNumbers {
 public:
  explicit RequestNumbers(int blockSize = 1) : blockSize_(std::max(1, blockSize)) {}
  RequestNumbers(const RequestNumbers&) = delete;
  RequestNumbers& operator=(const RequestNumbers&) = delete;

  // The next number of `branch`, inside the caller's transaction on `sql`.
  qint64 take(Sql& sql, const QString& branch);
  // A number taken for a confirm that did not store it.
  void giveBack(Sql& sql, const QString& branch, qint64 number);

 private:
  bool usesBlocks(const Sql& sql) const { return blockSize_ > 1 && sql.nestsTransactions(); }
  // Counts `branch` up by `count` (creating its row) and returns the last number counted.
  static qint64 countUp(Sql& sql, const QString& branch, int count);

  const int blockSize_;
  std::mutex mutex_;
  std::map<QString, std::set<qint64>> free_;  // numbers of reserved blocks not handed out
};

}  // namespace rqm::appserver
