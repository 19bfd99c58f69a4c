#include "appserver/rpc/RpcEndpoint.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "appserver/module/SoliSupriModule.h"
#include "appserver/rpc/Refusal.h"
#include "appserver/rpc/RpcArguments.h"
#include "host/data/JsonReader.h"

namespace rqm::appserver {

namespace {

// The members of one request object, as spans of the body.
struct CallMembers {
  std::optional<QByteArrayView> jsonrpc, id, method, params;
};

QByteArrayView skipOne(JsonReader& reader, QByteArrayView json) {
  reader.peek();
  const qsizetype from = reader.offset();
  reader.skipValue();
  return json.sliced(from, reader.offset() - from);
}

QString textOf(QByteArrayView json) {
  JsonReader reader(json, "call");
  return reader.readString();
}

}  // namespace

QByteArray RpcEndpoint::errorBody(int code, const QString& message, QByteArrayView id) {
  const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("code"), code},
                                                    {QStringLiteral("message"), message}})
                              .toJson(QJsonDocument::Compact);
  return "{\"jsonrpc\":\"2.0\",\"id\":" + id.toByteArray() + ",\"error\":" + text + "}";
}

RpcReply RpcEndpoint::handle(QByteArrayView body, const QString& operatorCode,
                             AnswerSink* sink) const {
  RpcReply reply;
  // The whole body must be JSON before any of it is taken as a call.
  try {
    JsonReader reader(body, "JSON text");
    reader.skipValue();
    reader.expectEnd();
  } catch (const PacketError& e) {
    reply.body = errorBody(rpc::kParseError, QStringLiteral("parse error: %1").arg(e.Message()));
    reply.outcome = QStringLiteral("error %1").arg(rpc::kParseError);
    return reply;
  }
  JsonReader reader(body, "JSON text");
  if (reader.peek() != '[') {
    reply.body = answerCall(body, operatorCode, reply, sink);
    return reply;
  }
  reader.expect('[');
  if (reader.consume(']')) {
    reply.body = errorBody(rpc::kInvalidRequest, QStringLiteral("an empty batch"));
    reply.outcome = QStringLiteral("error %1").arg(rpc::kInvalidRequest);
    return reply;
  }
  QByteArray answers = "[";
  int calls = 0;
  do {
    RpcReply one;
    const QByteArray answer = answerCall(skipOne(reader, body), operatorCode, one, nullptr);
    ++calls;
    if (answer.isEmpty()) continue;
    if (answers.size() > 1) answers += ',';
    answers += answer;
  } while (reader.consume(','));
  reply.method = QStringLiteral("batch");
  reply.outcome = QStringLiteral("%1 calls").arg(calls);
  if (answers.size() > 1) reply.body = answers + ']';
  return reply;
}

QByteArray RpcEndpoint::answerCall(QByteArrayView call, const QString& operatorCode, RpcReply& log,
                                   AnswerSink* sink) const {
  QByteArrayView id = "null";
  bool notification = false;
  const auto error = [&](int code, const QString& message) -> QByteArray {
    log.outcome = QStringLiteral("error %1").arg(code);
    return notification ? QByteArray() : errorBody(code, message, id);
  };

  JsonReader reader(call, "call");
  if (reader.peek() != '{')
    return error(rpc::kInvalidRequest, QStringLiteral("a call is a JSON object"));
  CallMembers members;
  bool duplicate = false;
  reader.expect('{');
  if (!reader.consume('}')) {
    do {
      const QString name = reader.readString();
      reader.expect(':');
      const QByteArrayView value = skipOne(reader, call);
      std::optional<QByteArrayView>* slot = nullptr;
      if (name == QLatin1String("jsonrpc"))
        slot = &members.jsonrpc;
      else if (name == QLatin1String("id"))
        slot = &members.id;
      else if (name == QLatin1String("method"))
        slot = &members.method;
      else if (name == QLatin1String("params"))
        slot = &members.params;
      if (!slot) continue;
      if (*slot) duplicate = true;
      *slot = value;
    } while (reader.consume(','));
  }
  if (duplicate)
    return error(rpc::kInvalidRequest, QStringLiteral("a member of the call is given twice"));
  if (members.id) {
    const char first = members.id->front();
    if (first == '{' || first == '[' || first == 't' || first == 'f')
      return error(rpc::kInvalidRequest, QStringLiteral("\"id\" must be a number or a text"));
    id = *members.id;  // echoed exactly as sent, however large the number
  }
  if (!members.jsonrpc || *members.jsonrpc != QByteArrayView("\"2.0\""))
    return error(rpc::kInvalidRequest, QStringLiteral("\"jsonrpc\" must be \"2.0\""));
  if (!members.method || members.method->front() != '"')
    return error(rpc::kInvalidRequest, QStringLiteral("\"method\" must be a text"));
  if (members.params && members.params->front() != '[' && members.params->front() != '{')
    return error(rpc::kInvalidRequest, QStringLiteral("\"params\" must be an array"));
  // From here on a call without id is a notification: it runs and is not answered.
  notification = !members.id;
  log.method = textOf(*members.method);
  if (!SoliSupriModule::has(log.method))
    return error(rpc::kMethodNotFound, QStringLiteral("method not found: %1").arg(log.method));
  if (members.params && members.params->front() == '{')
    return error(rpc::kInvalidParams,
                 QStringLiteral("\"params\" must be an array: positional arguments only"));
  if (characterCount(operatorCode) > 12)
    return error(rpc::kInvalidRequest,
                 QStringLiteral("the operator code in X-Rqm-Operator has more than 12 characters"));

  try {
    const RpcArguments params =
        members.params ? RpcArguments::read(*members.params) : RpcArguments();
    // The thread's kept statements (SQLite, Firebird) and its reads' shared transaction.
    Sql sql(database_.connection(), database_.dialect(), &database_.statements(),
            &database_.writer());
    // A notification's answer is never sent, so it is never streamed either.
    if (!notification) sql.streamTo(sink, kChunkBytes);
    CallContext context{sql, operatorCode, options_, numbers_};
    // The value may be a long list: the method writes it straight after the envelope's head.
    QByteArray text = "{\"jsonrpc\":\"2.0\",\"id\":" + id.toByteArray() + ",\"result\":{\"value\":";
    const MethodAnswer answer = SoliSupriModule::call(log.method, params, context, text);
    log.outcome = answer.outcome;
    if (sink && sink->started() && answer.outcome != QLatin1String("ok"))
      throw AnswerAbandoned("the answer failed after its first chunk was sent");
    if (notification) return {};
    text += ",\"out\":";
    text += answer.out;
    text += "}}";
    return text;
  } catch (const RpcFault& fault) {
    return error(fault.code(), fault.Message());
  } catch (const Exception& e) {
    // The database could not be opened: the call could not be run at all.
    return error(rpc::kInternalError, e.Message());
  }
}

}  // namespace rqm::appserver
