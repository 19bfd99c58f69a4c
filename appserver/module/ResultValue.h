// The result value of the module's methods, {"ok", "payload", "message"}, written in one place;
// and the outcome a stored answer of a keyed confirm stands for.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>
#include <functional>

#include "appserver/rpc/Outcome.h"

namespace rqm::appserver {

// A JSON value as compact text (a scalar too).
QByteArray jsonText(const QJsonValue& value);

// A success whose payload is `payloadJson`.
QByteArray successValue(const QByteArray& payloadJson);
QByteArray successValue(const QJsonValue& payload);
// A success whose payload (a packet) `write` puts straight onto `out`; never through a JSON tree.
void appendSuccessValue(QByteArray& out, const std::function<void(QByteArray&)>& write);
// A refusal or failure with its message for the operator.
QByteArray failureValue(const QString& message);

// The outcome of a result value that was stored (a keyed confirm's first answer): ok, or
// refused with the stored message.
Outcome outcomeOfStored(QByteArrayView storedValue);

}  // namespace rqm::appserver
