// One database's way of running statements and transactions, behind the one interface Sql
// uses: SQLite (SqliteBackend), Firebird through its own client (FirebirdBackend) and the Qt
// drivers of the other databases (QtSqlBackend).
#pragma once

#include <QDateTime>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "host/data/RecordPacket.h"

namespace rqm::appserver {

class WriterQueue;

// The rows of a statement that ran, as a backend keeps them.
class StatementRows {
 public:
  virtual ~StatementRows() = default;
  virtual bool next() = 0;
  virtual QVariant value(int index) const = 0;
  virtual int rowsAffected() const = 0;
  // The statement is done with: a backend that keeps the rows for the next run resets them.
  virtual void release() {}
};

// A statement that has run: read its rows while it lives; it is released when it goes.
class Statement {
 public:
  explicit Statement(std::unique_ptr<StatementRows> owned)
      : owned_(std::move(owned)), rows_(owned_.get()) {}
  // Rows the backend keeps; released, not destroyed, when the statement goes.
  explicit Statement(StatementRows* kept) : rows_(kept) {}
  Statement(Statement&& other) noexcept
      : owned_(std::move(other.owned_)), rows_(std::exchange(other.rows_, nullptr)) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() {
    if (rows_) rows_->release();
  }
  bool next() { return rows_->next(); }
  QVariant value(int index) const { return rows_->value(index); }
  int numRowsAffected() const { return rows_->rowsAffected(); }

 private:
  std::unique_ptr<StatementRows> owned_;
  StatementRows* rows_ = nullptr;
};

// A row of `fields` read from a statement, for forEachRow.
using EachRow = std::function<void(const Row&)>;

// Gives a field's text by the text of one of the statement's columns (a name by its code),
// where the database would otherwise look it up again for every row.
class KeyLookup {
 public:
  virtual ~KeyLookup() = default;
  // The UTF-8 text for `key`; false when there is none (the field is null).
  virtual bool find(std::string_view key, std::string_view& text) = 0;
};

// A text field filled by `lookup` from the text of the statement's column `keyColumn`; a null
// key gives a null field.
struct LookedUpField {
  int field = 0;
  int keyColumn = 0;
  KeyLookup* lookup = nullptr;
};

// Where each field of a row comes from: `columnOf[i]` is the column of field i, or -1 for a field
// that is looked up (`lookups`) or sent as null.
struct RowSources {
  QList<int> columnOf;
  QList<LookedUpField> lookups;

  // For each of `count` fields its lookup, or null.
  std::vector<const LookedUpField*> lookupsByField(qsizetype count) const;
};

// Adds a stored text to a row: plain ASCII that fits is copied as it is; anything else is
// checked and cut to the field's size as a text.
void addStoredText(RowBuilder& row, const FieldDef& field, const char* text, qsizetype size);
// Adds the looked-up text for `key` (null: a null key).
void addLookedUp(RowBuilder& row, const FieldDef& field, const LookedUpField& lookup,
                 const char* key, qsizetype size);

class SqlBackend {
 public:
  virtual ~SqlBackend() = default;

  // Prepares, binds positionally and runs; throws DatabaseFailure.
  virtual Statement run(const QString& statement, const QVariantList& values) = 0;
  // Runs a SELECT and hands each row to `each` as a row of `fields`.
  virtual void forEachRow(const QString& statement, const QVariantList& values,
                          const FieldDefs& fields, const RowSources& sources, const EachRow& each);

  virtual void begin() = 0;
  // Commits; on failure rolls back and throws DatabaseFailure.
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // Called after each commit of a transaction held under writer().
  virtual void afterCommit() {}
  // The lock this server's writers take before a transaction begins; null: none.
  virtual WriterQueue* writer() const { return nullptr; }
  // Whether a transaction begun inside another runs beside it, on its own.
  virtual bool nestsTransactions() const { return false; }

  // A date-time to the second, and a missing one, as the database stores them.
  virtual QVariant storedDateTime(const QDateTime& seconds) const { return seconds; }
  virtual QVariant missingDateTime() const { return QVariant(QMetaType::fromType<QDateTime>()); }
};

// Lock conflicts, deadlocks and busy databases of every dialect: the transaction may be tried
// again.
bool isTransient(const QSqlError& error);
[[noreturn]] void throwFailure(const QSqlError& error);

}  // namespace rqm::appserver
