/*
 * Adapts a Firebird connection to the backend interface, turning the client's errors into the
 * failures that Sql::inTransaction knows how to retry or pass on.
 */
#include "appserver/sql/FirebirdBackend.h"

#include "appserver/sql/DatabaseFailure.h"

namespace rqm::appserver {

namespace {

class FirebirdRows : public StatementRows {
 public:
  // The cursor is moved in, so the rows live as long as the Statement that owns them.
  explicit FirebirdRows(firebird::Cursor cursor) : cursor_(std::move(cursor)) {}
  bool next() override {
    try {
      return cursor_.next();
    } catch (const firebird::Error& e) {
      throwFailure(e.error);
    }
  }
  QVariant value(int index) const override {
    try {
      return cursor_.value(index);
    } catch (const firebird::Error& e) {
      // Marked as not transient, so a failure to read a value never causes a retry.
      throw DatabaseFailure(e.error, false);
    }
  }
  int rowsAffected() const override { return cursor_.rowsAffected(); }

 private:
  firebird::Cursor cursor_;
};

}  // namespace

Statement FirebirdBackend::run(const QString& statement, const QVariantList& values) {
  try {
    return Statement(std::make_unique<FirebirdRows>(connection_.run(statement, values)));
  } catch (const firebird::Error& e) {
    throwFailure(e.error);
  }
}

void FirebirdBackend::begin() {
  try {
    connection_.beginWrite();
  } catch (const firebird::Error& e) {
    throwFailure(e.error);
  }
}

void FirebirdBackend::commit() {
  try {
    connection_.commitWrite();
  } catch (const firebird::Error& e) {
    // Rolled back here because Sql::inTransaction does not roll back after a failed commit.
    connection_.rollbackWrite();
    throwFailure(e.error);
  }
}

void FirebirdBackend::rollback() {
  connection_.rollbackWrite();
}

}  // namespace rqm::appserver
