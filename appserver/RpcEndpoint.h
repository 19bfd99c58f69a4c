// The JSON-RPC 2.0 envelope around the remote module: reads a call, answers it.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include "appserver/ServerOptions.h"
#include "appserver/ThreadDatabase.h"

namespace rqm::appserver {

struct RpcReply {
  int httpStatus = 200;
  QByteArray body;
  QString method;   // for the log; empty when the call could not be read
  QString outcome;  // "ok", "refused", "failed", or "error <code>"
};

class RpcEndpoint {
 public:
  RpcEndpoint(const ServerOptions& options, ThreadDatabase& database)
      : options_(options), database_(database) {}

  RpcReply handle(const QByteArray& body, const QString& operatorCode) const;

  // A JSON-RPC error answer; `id` null when the call's id is unknown.
  static QByteArray errorBody(int code, const QString& message, const QJsonValue& id = {});

 private:
  const ServerOptions& options_;
  ThreadDatabase& database_;
};

}  // namespace rqm::appserver
