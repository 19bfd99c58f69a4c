/*
 * Unwraps one JSON-RPC call, has SoliSupriModule run it and wraps the result. handle() checks the
 * envelope step by step and stops at the first fault, so the method runs only on a call that
 * passed them all. Each outcome, errors included, goes back as a body with a short outcome text
 * for the log, while the HTTP status stays at RpcReply's 200.
 */
#include "appserver/RpcEndpoint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "appserver/Refusal.h"
#include "appserver/SoliSupriModule.h"

namespace rqm::appserver {

// An undefined id is written as null, because a QJsonObject would drop an undefined member and the
// answer must have an id.
QByteArray RpcEndpoint::errorBody(int code, const QString& message, const QJsonValue& id) {
  const QJsonObject answer{
      {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
      {QStringLiteral("id"), id.isUndefined() ? QJsonValue(QJsonValue::Null) : id},
      {QStringLiteral("error"),
       QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}};
  return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

RpcReply RpcEndpoint::handle(const QByteArray& body, const QString& operatorCode) const {
  RpcReply reply;
  // The lambda below refers to this variable, so an error raised before the id is read carries
  // null and a later one carries the caller's id.
  QJsonValue id = QJsonValue::Null;
  const auto error = [&](int code, const QString& message) {
    reply.body = errorBody(code, message, id);
    reply.outcome = QStringLiteral("error %1").arg(code);
    return reply;
  };

  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
  if (parseError.error != QJsonParseError::NoError)
    return error(rpc::kParseError, QStringLiteral("parse error: %1 at offset %2")
                                       .arg(parseError.errorString())
                                       .arg(parseError.offset));
  if (!document.isObject())
    return error(rpc::kInvalidRequest,
                 QStringLiteral("a call is one JSON object (batches are not supported)"));
  const QJsonObject call = document.object();
  const QJsonValue idValue = call.value(QStringLiteral("id"));
  // Taken over before the version check, so even a wrong "jsonrpc" is answered under the caller's
  // id.
  if (idValue.isString() || idValue.isDouble()) id = idValue;
  if (call.value(QStringLiteral("jsonrpc")).toString() != QLatin1String("2.0"))
    return error(rpc::kInvalidRequest, QStringLiteral("\"jsonrpc\" must be \"2.0\""));
  if (!idValue.isString() && !idValue.isDouble())
    return error(
        rpc::kInvalidRequest,
        QStringLiteral("\"id\" must be a number or a text (notifications are not supported)"));
  if (!call.value(QStringLiteral("method")).isString())
    return error(rpc::kInvalidRequest, QStringLiteral("\"method\" must be a text"));
  reply.method = call.value(QStringLiteral("method")).toString();
  const QJsonValue params = call.value(QStringLiteral("params"));
  // A missing "params" is allowed: toArray() below turns it into an empty array.
  if (!params.isArray() && !params.isUndefined())
    return error(rpc::kInvalidParams,
                 QStringLiteral("\"params\" must be an array: positional arguments only"));
  if (characterCount(operatorCode) > 12)
    return error(rpc::kInvalidRequest,
                 QStringLiteral("the operator code in X-Rqm-Operator has more than 12 characters"));

  try {
    // Kept statements pay off on SQLite; the other drivers tie a prepared statement to the
    // transaction it was prepared in.
    Sql sql(database_.connection(), database_.dialect(),
            database_.dialect() == db::Dialect::Sqlite ? &database_.statements() : nullptr);
    CallContext context{sql, operatorCode, options_};
    const MethodAnswer answer = SoliSupriModule::call(reply.method, params.toArray(), context);
    // Joined by hand because `answer.value` is already JSON text; only the id and the out values
    // still need converting.
    reply.body = "{\"jsonrpc\":\"2.0\",\"id\":" + jsonText(id) +
                 ",\"result\":{\"value\":" + answer.value + ",\"out\":" + jsonText(answer.out) +
                 "}}";
    reply.outcome = answer.outcome;
  } catch (const RpcFault& fault) {
    // Caught ahead of Exception so that the fault's own code reaches the caller instead of the
    // general internal error.
    return error(fault.code(), fault.Message());
  } catch (const Exception& e) {
    // The database could not be opened: the call could not be run at all.
    return error(rpc::kInternalError, e.Message());
  }
  return reply;
}

}  // namespace rqm::appserver
