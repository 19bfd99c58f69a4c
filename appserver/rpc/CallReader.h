// One reading of a JSON-RPC body: it checks that the whole body is JSON and records, for each
// request object, where its members and its positional arguments lie in the body's bytes.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

#include "appserver/rpc/RpcArguments.h"

namespace rqm::appserver {

struct RpcCall {
  bool isObject = false;         // anything else is an invalid request
  bool duplicateMember = false;  // one of the members below given twice
  std::optional<QByteArrayView> jsonrpc, id, method, params;  // spans of the body
  QString methodName;                                         // when "method" is a text
  RpcArguments arguments;                                     // when "params" is an array
};

struct RpcBody {
  bool batch = false;
  QList<RpcCall> calls;  // one unless a batch; none for an empty batch
};

// Throws PacketError when the body is not one JSON text. The body must outlive the result.
RpcBody readRpcBody(QByteArrayView body);

}  // namespace rqm::appserver
