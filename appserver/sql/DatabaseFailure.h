// The database failed a statement.
#pragma once

#include <QSqlError>

#include "host/data/Exceptions.h"

namespace rqm::appserver {

// `transient` marks lock conflicts and busy databases, after which the whole transaction may be
// tried again.
class DatabaseFailure : public Exception {
 public:
  DatabaseFailure(const QSqlError& error, bool transient)
      : Exception(error.text()), transient_(transient) {}
  bool transient() const { return transient_; }

 private:
  bool transient_;
};

}  // namespace rqm::appserver
