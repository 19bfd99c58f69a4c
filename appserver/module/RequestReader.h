// The module's reading methods: the request list of a filter, the lines of a request, proposals.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <optional>

#include "appserver/sql/Sql.h"
#include "host/data/RecordPacket.h"

namespace rqm::appserver {

struct RequestFilter {
  QStringList supplyTypes;  // empty: all
  QStringList suppliers;    // empty: all
  QStringList situations;   // empty: all
  QDate from;               // invalid: open-ended
  QDate to;                 // invalid: open-ended; the whole day counts
  QString operatorCode;     // whose visible requests
};

class RequestReader {
 public:
  explicit RequestReader(Sql& sql) : sql_(sql) {}

  // Each writes its packet onto `out` as the rows are read.
  void requests(const RequestFilter& filter, QByteArray& out);
  void items(const QString& branch, const QString& number, QByteArray& out);
  void proposals(const QString& number, QByteArray& out);

  enum class Visibility { Missing, Hidden, Visible };
  // Whether the request exists and is one the operator's filter would list.
  Visibility visibility(const QString& branch, const QString& number, const QString& operatorCode);
  struct Access {
    Visibility visibility = Visibility::Missing;
    std::optional<qint64> version;  // a visible request's stored version, if it has one
  };
  // The same, with the stored version read in the same statement (RequestVersions.h).
  Access access(const QString& branch, const QString& number, const QString& operatorCode);

 private:
  Sql& sql_;
};

}  // namespace rqm::appserver
