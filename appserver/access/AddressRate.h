// How often one caller address may do something (sign in, good or bad): a bucket per address
// that holds `burst` tries and refills at `perMinute`. Kept in this instance's memory: it
// protects the instance's password checks, which the database's failure counts do not limit.
#pragma once

#include <QHash>
#include <QString>
#include <mutex>

namespace rqm::appserver {

class AddressRate {
 public:
  AddressRate(int perMinute, int burst) : perMinute_(perMinute), burst_(std::max(1, burst)) {}

  // Takes one try of `address`; false, with the seconds until the next, when none is left.
  bool take(const QString& address, qint64 nowMs, int& retryAfterSeconds);

 private:
  struct Bucket {
    double tries = 0;
    qint64 at = 0;
  };
  const int perMinute_;
  const int burst_;
  std::mutex mutex_;
  QHash<QString, Bucket> buckets_;
};

}  // namespace rqm::appserver
