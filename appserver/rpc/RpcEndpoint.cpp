/*
 * Turns one request body into one reply body. The whole body is read first, then each call takes
 * the same path: its envelope is checked, its method looked up, its arguments counted, and the
 * handler appends its value to a buffer that already holds the head of the result. A single call
 * can stream through the sink, while the answers of a batch are joined in memory and noted for the
 * log one by one. Refused calls become JSON-RPC error objects carrying whatever id is known by
 * then.
 */
#include "appserver/rpc/RpcEndpoint.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include "appserver/observe/CurrentCall.h"
#include "appserver/rpc/CallReader.h"
#include "appserver/rpc/Refusal.h"
#include "host/data/FieldTypes.h"
#include "host/data/RecordPacket.h"

namespace rqm::appserver {

namespace {

// "out": every argument as the method left it, by-reference ones exactly as they came.
QByteArray outArguments(const RpcMethod& method, const RpcArguments& params) {
  // Positions match those of the call: with three arguments of which only index 1 is by reference
  // and holds 5, this gives [null,5,null].
  QByteArray out = "[";
  for (int i = 0; i < params.size(); ++i) {
    if (i) out += ',';
    if (method.byReference.contains(i))
      out.append(params.json(i).data(), params.json(i).size());
    else
      out += "null";
  }
  out += ']';
  return out;
}

void checkArity(const RpcMethod& method, const RpcArguments& params) {
  // Trailing arguments may be left out: an arity of 2 with one optional trailing argument accepts
  // 2 or 3.
  if (params.size() >= method.arity && params.size() <= method.arity + method.optionalTrailing)
    return;
  throw RpcFault(rpc::kInvalidParams,
                 QStringLiteral("%1 takes %2 arguments, %3 given")
                     .arg(method.name)
                     .arg(method.optionalTrailing ? QStringLiteral("%1 or %2")
                                                        .arg(method.arity)
                                                        .arg(method.arity + method.optionalTrailing)
                                                  : QString::number(method.arity))
                     .arg(params.size()));
}

// The envelope of a result: its head, then the value, then the tail with "out".
QByteArray resultHead(QByteArrayView id) {
  // Leaves two objects open, the envelope and "result"; the value must follow directly, and
  // appendResultTail closes both.
  return "{\"jsonrpc\":\"2.0\",\"id\":" + id.toByteArray() + ",\"result\":{\"value\":";
}
void appendResultTail(QByteArray& answer, const QByteArray& out) {
  answer += ",\"out\":";
  answer += out;
  answer += "}}";
}

}  // namespace

QByteArray RpcEndpoint::errorBody(int code, const QString& message, QByteArrayView id) {
  // The message goes through QJsonDocument so that quotes and control characters in it are
  // escaped. The id is pasted in unchanged because it is JSON text already.
  const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("code"), code},
                                                    {QStringLiteral("message"), message}})
                              .toJson(QJsonDocument::Compact);
  return "{\"jsonrpc\":\"2.0\",\"id\":" + id.toByteArray() + ",\"error\":" + text + "}";
}

RpcReply RpcEndpoint::handle(QByteArrayView body, const QString& operatorCode,
                             AnswerSink* sink) const {
  RpcReply reply;
  // The whole body must be JSON before any of it is taken as a call.
  RpcBody calls;
  try {
    calls = readRpcBody(body);
  } catch (const PacketError& e) {
    // No id could be read from a broken body, so the default "null" is used.
    reply.body = errorBody(rpc::kParseError, QStringLiteral("parse error: %1").arg(e.Message()));
    reply.outcome = QStringLiteral("error %1").arg(rpc::kParseError);
    return reply;
  }
  if (!calls.batch) {
    // The call writes its method and outcome straight into the reply's log fields; the body stays
    // empty for a notification.
    reply.body = answerCall(calls.calls.first(), operatorCode, reply, sink);
    return reply;
  }
  // An empty batch gets a single error object, not an array.
  if (calls.calls.isEmpty()) {
    reply.body = errorBody(rpc::kInvalidRequest, QStringLiteral("an empty batch"));
    reply.outcome = QStringLiteral("error %1").arg(rpc::kInvalidRequest);
    return reply;
  }
  QByteArray answers = "[";
  for (const RpcCall& call : calls.calls) {
    // Carries only this call's log fields; its body is never used, since the answer is returned
    // separately.
    RpcReply one;
    QElapsedTimer timer;
    timer.start();
    // No sink here: an answer sent in chunks would leave before the bracket and the commas that
    // make the array.
    const QByteArray answer = answerCall(call, operatorCode, one, nullptr);
    observe::noteCallAnswered(one.method, one.outcome, double(timer.nsecsElapsed()) / 1e9);
    if (answer.isEmpty()) continue;
    if (answers.size() > 1) answers += ',';
    answers += answer;
  }
  reply.method = QStringLiteral("batch");
  reply.outcome = QStringLiteral("%1 calls").arg(calls.calls.size());
  // A size of 1 means that only the opening bracket is there, so a batch of notifications leaves
  // the body empty instead of sending "[]".
  if (answers.size() > 1) reply.body = answers + ']';
  return reply;
}

QByteArray RpcEndpoint::answerCall(const RpcCall& call, const QString& operatorCode, RpcReply& log,
                                   AnswerSink* sink) const {
  // Stays "null" until the call's own id has been checked. The lambda below captures it and the
  // notification flag by reference, so later errors carry the real id or, for a notification, are
  // only logged.
  QByteArrayView id = "null";
  bool notification = false;
  const auto error = [&](int code, const QString& message) -> QByteArray {
    log.outcome = QStringLiteral("error %1").arg(code);
    return notification ? QByteArray() : errorBody(code, message, id);
  };

  if (!call.isObject) return error(rpc::kInvalidRequest, QStringLiteral("a call is a JSON object"));
  if (call.duplicateMember)
    return error(rpc::kInvalidRequest, QStringLiteral("a member of the call is given twice"));
  if (call.id) {
    // The first character is enough to tell the JSON type: with objects, arrays, true and false
    // excluded, a number, a text or null remains.
    const char first = call.id->front();
    if (first == '{' || first == '[' || first == 't' || first == 'f')
      return error(rpc::kInvalidRequest, QStringLiteral("\"id\" must be a number or a text"));
    id = *call.id;  // echoed exactly as sent, however large the number
  }
  if (!call.jsonrpc || *call.jsonrpc != QByteArrayView("\"2.0\""))
    return error(rpc::kInvalidRequest, QStringLiteral("\"jsonrpc\" must be \"2.0\""));
  if (!call.method || call.method->front() != '"')
    return error(rpc::kInvalidRequest, QStringLiteral("\"method\" must be a text"));
  if (call.params && call.params->front() != '[' && call.params->front() != '{')
    return error(rpc::kInvalidRequest, QStringLiteral("\"params\" must be an array"));
  // From here on a call without id is a notification: it runs and is not answered.
  notification = !call.id;
  // Logged before the lookup, so an unknown method still appears in the log by name.
  log.method = call.methodName;
  const RpcMethod* method = methods_.find(log.method);
  if (!method)
    return error(rpc::kMethodNotFound, QStringLiteral("method not found: %1").arg(log.method));
  // Named arguments passed the shape check above so that they end here, as invalid parameters of a
  // known method rather than as an invalid request.
  if (call.params && call.params->front() == '{')
    return error(rpc::kInvalidParams,
                 QStringLiteral("\"params\" must be an array: positional arguments only"));
  if (characterCount(operatorCode) > 12)
    return error(rpc::kInvalidRequest,
                 QStringLiteral("the operator code in X-Rqm-Operator has more than 12 characters"));

  try {
    // Inside the try because a wrong count throws RpcFault, which becomes an error answer below.
    checkArity(*method, call.arguments);
    // A notification's answer is never sent, so it is never streamed either.
    const CallInfo info{operatorCode, notification ? nullptr : sink, kChunkBytes};
    // The value may be a long list: the method writes it straight after the envelope's head.
    QByteArray answer = resultHead(id);
    // Marks the end of the head, so that a failed value can be cut off without losing the
    // envelope. The offset holds only while no chunk has been sent.
    const qsizetype valueStart = answer.size();
    const Outcome outcome = method->handler(call.arguments, info, answer);
    log.outcome = outcome.name();
    // A method that ran and failed still answers with a result, not a JSON-RPC error: its failure
    // value takes the place of the value, and "out" follows as usual.
    if (!outcome.isOk()) {
      if (sink && sink->started())
        throw AnswerAbandoned("the answer failed after its first chunk was sent");
      // A failure replaces whatever the method had written.
      answer.truncate(valueStart);
      answer += method->failureValue(outcome.message());
    }
    // Comes after the handler and the outcome, so a notification has its full effect and is
    // logged.
    if (notification) return {};
    appendResultTail(answer, outArguments(*method, call.arguments));
    return answer;
  } catch (const RpcFault& fault) {
    return error(fault.code(), fault.Message());
  } catch (const Exception& e) {
    // The database could not be opened: the call could not be run at all.
    return error(rpc::kInternalError, e.Message());
  }
}

}  // namespace rqm::appserver
