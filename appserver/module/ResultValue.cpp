/*
 * Writes the module's answers as JSON text and turns a stored one back into an Outcome. Payload
 * text is spliced in unchecked, so it must already be valid JSON.
 */
#include "appserver/module/ResultValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace rqm::appserver {

QByteArray jsonText(const QJsonValue& value) {
  if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  // QJsonDocument holds only an object or an array, so a scalar travels in an array whose brackets
  // are cut off again: OK becomes ["OK"], then "OK" with its quotes.
  const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray successValue(const QByteArray& payloadJson) {
  return "{\"ok\":true,\"payload\":" + payloadJson + ",\"message\":\"\"}";
}

QByteArray successValue(const QJsonValue& payload) {
  return successValue(jsonText(payload));
}

void appendSuccessValue(QByteArray& out, const std::function<void(QByteArray&)>& write) {
  out += "{\"ok\":true,\"payload\":";
  write(out);
  out += ",\"message\":\"\"}";
}

QByteArray failureValue(const QString& message) {
  return jsonText(QJsonObject{{QStringLiteral("ok"), false},
                              {QStringLiteral("payload"), QJsonValue::Null},
                              {QStringLiteral("message"), message}});
}

Outcome outcomeOfStored(QByteArrayView storedValue) {
  // Text that does not parse yields an empty object, hence a refusal with an empty message.
  const QJsonObject value = QJsonDocument::fromJson(storedValue.toByteArray()).object();
  if (value.value(QStringLiteral("ok")).toBool()) return Outcome::ok();
  return Outcome::refused(value.value(QStringLiteral("message")).toString());
}

}  // namespace rqm::appserver
