// How call arguments and results travel inside a JSON-RPC message.
#pragma once

#include <QJsonValue>
#include <QVariant>

namespace rqm::net {

// null <-> invalid QVariant; text <-> string; number and Boolean as such; a date-time <-> an ISO
// text "yyyy-MM-ddTHH:mm:ss.zzz" (an invalid date-time, the "0" date, travels as null); a record
// packet <-> its JSON object (recognised by "format"); maps and lists element by element.
QJsonValue toWire(const QVariant& value);
// The same value as JSON text, appended to `out`: what a call's message carries, written
// without a JSON document in between (a record packet is written as it is).
void appendWire(QByteArray& out, const QVariant& value);
// Throws rqm::PacketError when an embedded packet cannot be read.
QVariant fromWire(const QJsonValue& value);

}  // namespace rqm::net
