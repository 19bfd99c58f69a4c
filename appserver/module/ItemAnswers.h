// The item answers of this instance, kept per request with the stored version they were read at
// (RequestVersions.h): served again while the request's version is unchanged and the answer is
// younger than a bound, since the product names in it change without moving the version.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

namespace rqm::appserver {

class ItemAnswers {
 public:
  // `freshMs`: how long an answer is served at most (0: none is kept); `maxBytes`: the answers
  // kept at once at most.
  ItemAnswers(qint64 freshMs, qsizetype maxBytes) : freshMs_(freshMs), maxBytes_(maxBytes) {}

  bool enabled() const { return freshMs_ > 0; }
  // The value kept for the request at `version`, made less than the bound before `nowMs`.
  std::optional<QByteArray> find(const QString& branch, const QString& number, qint64 version,
                                 qint64 nowMs) const;
  // Keeps `value`, read at `version` (read before the lines were), made at `nowMs`.
  void keep(const QString& branch, const QString& number, qint64 version, qint64 nowMs,
            const QByteArray& value);

 private:
  struct Kept {
    qint64 version = 0;
    qint64 madeMs = 0;
    QByteArray value;
  };
  static QString keyOf(const QString& branch, const QString& number) {
    return branch + QChar(0x1f) + number;
  }

  const qint64 freshMs_;
  const qsizetype maxBytes_;
  mutable std::mutex mutex_;
  QHash<QString, Kept> kept_;
  qsizetype bytes_ = 0;
};

}  // namespace rqm::appserver
