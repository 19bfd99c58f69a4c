// The JSON-RPC 2.0 envelope around the remote module: reads a call or a batch, answers it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "appserver/ServerOptions.h"
#include "appserver/http/AnswerSink.h"
#include "appserver/module/RequestNumbers.h"
#include "appserver/sql/ThreadDatabase.h"

namespace rqm::appserver {

struct RpcReply {
  int httpStatus = 200;
  QByteArray body;  // empty when every call was a notification: nothing to answer
  QString method;   // for the log; empty when the call could not be read
  QString outcome;  // "ok", "refused", "failed", or "error <code>"
};

class RpcEndpoint {
 public:
  RpcEndpoint(const ServerOptions& options, ThreadDatabase& database)
      : options_(options), database_(database), numbers_(options.numberBlock) {}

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
  QByteArray answerCall(QByteArrayView call, const QString& operatorCode, RpcReply& log,
                        AnswerSink* sink) const;

  const ServerOptions& options_;
  ThreadDatabase& database_;
  mutable RequestNumbers numbers_;  // shared by the calls of every worker thread
};

}  // namespace rqm::appserver
