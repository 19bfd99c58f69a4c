// Applies the change logs of the request and item record sets to the database, refusing what
// the operator may not do or what was changed by someone else since it was read.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVariantMap>
#include <optional>

#include "appserver/module/RequestNumbers.h"
#include "appserver/module/StoredTables.h"
#include "appserver/sql/Sql.h"
#include "host/data/RecordPacket.h"

namespace rqm::appserver {

// The change logs of one confirm, checked to be change logs with the fields they need, of the
// right types, with the field of each stored column found, the widths of their values checked
// and the values of inserted rows bound: what needs no database is done before the confirm waits
// for the writer, so that its turn holding it is spent on the database. The packets must outlive
// it, unchanged.
class ConfirmDeltas {
 public:
  // Throws Refusal for a packet that is not a change log of the request tables.
  ConfirmDeltas(const RecordPacket* requests, const RecordPacket* items);

  const RecordPacket* requests() const { return requests_; }
  const RecordPacket* items() const { return items_; }
  // The index of `column`'s field in `delta` (one of the two), -1 where it has none.
  int fieldOf(const RecordPacket& delta, const QString& column) const;
  // The field of each stored column of the request or item table.
  const QHash<QString, int>& fieldsOf(bool requests) const {
    return requests ? requestFields_ : itemFields_;
  }
  // Whether every value of every changed row fits its column (then none needs checking again).
  bool allFit() const { return allFit_; }

  // Binds the values each inserted row gives (Sql::bindable), by column of its table; what
  // the server sets is left out.
  void bindInserts(const Sql& sql);
  // Those of `row`, or null where they were not bound.
  const QVariantList* boundForInsert(const DeltaRow* row) const {
    const auto found = boundForInsert_.constFind(row);
    return found == boundForInsert_.constEnd() ? nullptr : &*found;
  }

 private:
  const RecordPacket* requests_;
  const RecordPacket* items_;
  QHash<QString, int> requestFields_, itemFields_;
  bool allFit_ = true;
  QHash<const DeltaRow*, QVariantList> boundForInsert_;
};

class DeltaApplier {
 public:
  // `requestDate` is the date a new request gets, as bound for the database (Sql::bindable);
  // `numbers` numbers them.
  DeltaApplier(Sql& sql, RequestNumbers& numbers, QString operatorCode, QVariant requestDate);
  DeltaApplier(const DeltaApplier&) = delete;
  DeltaApplier& operator=(const DeltaApplier&) = delete;
  // Left by an exception (the caller rolls back): gives back the numbers it took.
  ~DeltaApplier();

  // Runs inside the caller's transaction; throws Refusal (the caller rolls back). Returns the
  // 14-character key (branch, then number) of the first request the deltas concern, or empty
  // when both are absent.
  QString apply(const ConfirmDeltas& deltas);

 private:
  struct RequestKey {
    QString branch, number;
    QString text() const { return branch + number; }
    bool operator==(const RequestKey&) const = default;
  };
  using Stored = QVariantMap;

  void applyRequest(const RecordPacket& delta, const DeltaRow& row, bool deletions);
  void applyItem(const RecordPacket& delta, const DeltaRow& row);
  RequestKey insertRequest(const RecordPacket& delta, const DeltaRow& row);
  // The next number of `branch`, stored or not.
  QString takeNumber(const QString& branch);
  // Runs `insert`; false where its primary key is stored already (insertTellsTaken_).
  bool insertUnlessTaken(const QString& insert, const QVariantList& bound);
  // The request or its lines changed: it gets a new stored version at the end of apply.
  void noteChanged(const RequestKey& key);

  std::optional<Stored> loadRequest(const RequestKey& key);
  std::optional<Stored> loadItem(const RequestKey& key, const QString& product);
  bool requestExists(const RequestKey& key);
  bool itemExists(const RequestKey& key, const QString& product);
  const Stored& existingRequest(const RequestKey& key);
  void checkMayChange(const Stored& request, const RequestKey& key);
  bool isApprovingManager(const QString& supplier);
  // Refuses a value of a reference column that names no row of its table.
  void checkReferences(const RecordPacket& delta, const DeltaRow& row, bool items);
  void checkReference(const QString& column, const QString& code);
  void checkUnchanged(const RecordPacket& delta, const Row& original, const Stored& stored,
                      const QList<StoredColumn>& columns, const QString& what);
  void checkWidths(const RecordPacket& delta, const Row& values,
                   const QList<StoredColumn>& columns) const;
  int fieldOf(const RecordPacket& delta, const QString& column) const {
    return deltas_->fieldOf(delta, column);
  }
  QVariant valueOf(const RecordPacket& delta, const Row& row, const QString& column) const;
  QString textOf(const RecordPacket& delta, const Row& row, const QString& column) const;

  Sql& sql_;
  RequestNumbers& numbers_;
  QString operator_;
  QVariant requestDate_;
  const ConfirmDeltas* deltas_ = nullptr;
  QList<RequestKey> newRequests_;
  QList<RequestKey> numbersTaken_;  // given back if the confirm fails
  QList<RequestKey> changed_;       // requests whose stored version moves
  QList<RequestKey> dropped_;       // deleted requests, whose version goes
  QHash<QString, Stored> requestCache_;
  QSet<QString> knownReferences_;  // "column\ncode" already found in this call
  QString firstKey_;
  // SQLite: an insert whose key is stored already is refused by the database, with the
  // statement alone undone, so it is not asked first (one statement less under the writer's
  // lock per new row). Elsewhere a failed statement may end the transaction: asked first.
  const bool insertTellsTaken_;
  const int uncaughtAtStart_;
};

}  // namespace rqm::appserver
