/*
 * Walks a JSON-RPC body once and notes where its parts lie, without judging whether a call is
 * valid: what is odd about one is recorded in its RpcCall. readRpcBody tells a single call from a
 * batch and readCall takes each entry; broken JSON ends the whole reading with an exception.
 */
#include "appserver/rpc/CallReader.h"

#include "host/data/JsonReader.h"

namespace rqm::appserver {

namespace {

RpcCall readCall(JsonReader& reader, QByteArrayView body) {
  RpcCall call;
  // An entry that is no object is skipped whole with isObject left false, so the rest of a batch
  // can still be read.
  if (reader.peek() != '{') {
    reader.skipValue();
    return call;
  }
  call.isObject = true;
  reader.expect('{');
  if (reader.consume('}')) return call;
  do {
    const QString name = reader.readString();
    reader.expect(':');
    std::optional<QByteArrayView>* slot = nullptr;
    if (name == QLatin1String("jsonrpc"))
      slot = &call.jsonrpc;
    else if (name == QLatin1String("id"))
      slot = &call.id;
    else if (name == QLatin1String("method"))
      slot = &call.method;
    else if (name == QLatin1String("params"))
      slot = &call.params;
    if (!slot) {
      reader.skipValue();
      // In a do-while this jumps to the condition, which consumes the comma before the next
      // member.
      continue;
    }
    if (*slot) call.duplicateMember = true;
    const char first = reader.peek();
    const qsizetype from = reader.offset();
    if (slot == &call.method && first == '"')
      call.methodName = reader.readString();
    else if (slot == &call.params && first == '[')
      call.arguments = RpcArguments::readFrom(reader, body);
    else
      reader.skipValue();
    *slot = body.sliced(from, reader.offset() - from);
  } while (reader.consume(','));
  reader.expect('}');
  return call;
}

}  // namespace

RpcBody readRpcBody(QByteArrayView body) {
  RpcBody result;
  JsonReader reader(body, "JSON text");
  if (reader.peek() != '[') {
    result.calls.append(readCall(reader, body));
  } else {
    result.batch = true;
    reader.expect('[');
    if (!reader.consume(']')) {
      do {
        result.calls.append(readCall(reader, body));
      } while (reader.consume(','));
      reader.expect(']');
    }
  }
  // Without this, text after the first complete value would go unnoticed.
  reader.expectEnd();
  return result;
}

}  // namespace rqm::appserver
