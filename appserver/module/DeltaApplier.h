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

class DeltaApplier {
 public:
  // `now` is the request date a new request gets; `numbers` numbers them.
  DeltaApplier(Sql& sql, RequestNumbers& numbers, QString operatorCode, QDateTime now);
  DeltaApplier(const DeltaApplier&) = delete;
  DeltaApplier& operator=(const DeltaApplier&) = delete;
  // Left by an exception (the caller rolls back): gives back the numbers it took.
  ~DeltaApplier();

  // Runs inside the caller's transaction; throws Refusal (the caller rolls back). Returns the
  // 14-character key (branch, then number) of the first request the deltas concern, or empty
  // when both are absent.
  QString apply(const RecordPacket* requests, const RecordPacket* items);

  // Checks that a packet is a change log with the fields it needs, of the right types.
  static void checkRequestDelta(const RecordPacket& delta);
  static void checkItemDelta(const RecordPacket& delta);

 private:
  struct RequestKey {
    QString branch, number;
    QString text() const { return branch + number; }
    bool operator==(const RequestKey&) const = default;
  };
  using Stored = QVariantMap;

  void applyRequest(const RecordPacket& delta, const DeltaRow& row, bool deletions);
  void applyItem(const RecordPacket& delta, const DeltaRow& row);
  RequestKey insertRequest(const RecordPacket& delta, const Row& values);
  QString nextNumber(const QString& branch);
  // The request or its lines changed: it gets a new stored version at the end of apply.
  void noteChanged(const RequestKey& key);

  std::optional<Stored> loadRequest(const RequestKey& key);
  std::optional<Stored> loadItem(const RequestKey& key, const QString& product);
  const Stored& existingRequest(const RequestKey& key);
  void checkMayChange(const Stored& request, const RequestKey& key);
  bool isApprovingManager(const QString& supplier);
  // Refuses a value of a reference column that names no row of its table.
  void checkReferences(const RecordPacket& delta, const DeltaRow& row, bool items);
  void checkReference(const QString& column, const QString& code);
  void checkUnchanged(const RecordPacket& delta, const Row& original, const Stored& stored,
                      const QList<StoredColumn>& columns, const QString& what);

  Sql& sql_;
  RequestNumbers& numbers_;
  QString operator_;
  QDateTime now_;
  QList<RequestKey> newRequests_;
  QList<RequestKey> numbersTaken_;  // given back if the confirm fails
  QList<RequestKey> changed_;       // requests whose stored version moves
  QList<RequestKey> dropped_;       // deleted requests, whose version goes
  QHash<QString, Stored> requestCache_;
  QSet<QString> knownReferences_;  // "column\ncode" already found in this call
  QString firstKey_;
  const int uncaughtAtStart_;
};

}  // namespace rqm::appserver
