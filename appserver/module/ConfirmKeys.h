// The answers of keyed confirms, kept in CHAVECONFIRMA: a confirm that comes again with its key
// (the client did not hear the first answer) gets the first answer and stores nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "appserver/sql/Sql.h"

namespace rqm::appserver {

class ConfirmKeys {
 public:
  ConfirmKeys(Sql& sql, qint64 nowSeconds) : sql_(sql), now_(nowSeconds) {}

  // A key is 8 to 64 letters, digits, '-' or '_'; throws Refusal otherwise.
  static void checkKey(const QString& key);
  // The stored answer of `key`; throws Refusal when the key is another operator's.
  std::optional<QByteArray> answerOf(const QString& key, const QString& operatorCode);
  // Stores the answer of `key`, inside the caller's transaction when there is one. A key
  // stored meanwhile by a concurrent call makes this fail with DatabaseFailure.
  void store(const QString& key, const QString& operatorCode, const QByteArray& answer);
  // Forgets keys older than `days`.
  void prune(int days);

  static constexpr int kMaxAnswer = 4000;

 private:
  Sql& sql_;
  qint64 now_;
};

}  // namespace rqm::appserver
