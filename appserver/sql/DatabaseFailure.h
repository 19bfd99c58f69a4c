// The database failed a statement.
#pragma once

#include <QSqlError>

#include "host/data/Exceptions.h"

namespace rqm::appserver {

// `transient` marks lock conflicts and busy databases, after which the whole transaction may be
// tried again. `keyTaken` marks a row refused because its primary key is stored already (only
// SQLite tells): the statement alone was undone, the transaction goes on.
class DatabaseFailure : public Exception {
 public:
  DatabaseFailure(const QSqlError& error, bool transient, bool keyTaken = false)
      : Exception(error.text()), transient_(transient), keyTaken_(keyTaken) {}
  bool transient() const { return transient_; }
  bool keyTaken() const { return keyTaken_; }

 private:
  bool transient_;
  bool keyTaken_;
};

}  // namespace rqm::appserver
