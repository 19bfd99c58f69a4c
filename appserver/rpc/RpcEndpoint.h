// The JSON-RPC 2.0 envelope around a remote module's methods: reads a call or a batch once,
// dispatches each call through the module's method table, answers it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "appserver/http/AnswerSink.h"
#include "appserver/rpc/MethodTable.h"

namespace rqm::appserver {

struct RpcCall;

struct RpcReply {
  int httpStatus = 200;
  QByteArray body;  // empty when every call was a notification: nothing to answer
  QString method;   // for the log; empty when the call could not be read
  QString outcome;  // "ok", "refused", "failed", or "error <code>"
};

class RpcEndpoint {
 public:
  // `methods` must outlive the endpoint.
  explicit RpcEndpoint(const MethodTable& methods) : methods_(methods) {}

  // `operatorCode` is the caller's, as the call gate admitted it. With a `sink`, a single call's
  // long answer goes to it in chunks as it is made, and the reply's body holds only its end;
  // an answer that fails after its first chunk went throws AnswerAbandoned.
  RpcReply handle(QByteArrayView body, const QString& operatorCode,
                  AnswerSink* sink = nullptr) const;

  // The size of the chunks a long answer is sent in.
  static constexpr qsizetype kChunkBytes = 256 * 1024;

  // A JSON-RPC error answer; `id` is the call's id as JSON text ("null" when unknown).
  static QByteArray errorBody(int code, const QString& message, QByteArrayView id = "null");

 private:
  // One request object of the body; empty for a notification.
  QByteArray answerCall(const RpcCall& call, const QString& operatorCode, RpcReply& log,
                        AnswerSink* sink) const;

  const MethodTable& methods_;
};

}  // namespace rqm::appserver
