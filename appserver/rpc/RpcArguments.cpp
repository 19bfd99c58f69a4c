/*
 * Records the kind and byte span of each argument in one pass and keeps no decoded value; text and
 * number later run a new reader over the one span asked for.
 */
#include "appserver/rpc/RpcArguments.h"

#include "host/data/JsonReader.h"

namespace rqm::appserver {

namespace {

// One character is enough, and the default can stand for a number, because skipValue has already
// passed over the value when this is called.
RpcArguments::Kind kindOf(char first) {
  switch (first) {
    case 'n':
      return RpcArguments::Kind::Null;
    case '"':
      return RpcArguments::Kind::Text;
    case 't':
    case 'f':
      return RpcArguments::Kind::Boolean;
    case '{':
      return RpcArguments::Kind::Object;
    case '[':
      return RpcArguments::Kind::Array;
    default:
      return RpcArguments::Kind::Number;
  }
}

}  // namespace

RpcArguments RpcArguments::readFrom(JsonReader& reader, QByteArrayView json) {
  RpcArguments arguments;
  reader.expect('[');
  if (reader.consume(']')) return arguments;
  do {
    const char first = reader.peek();
    const qsizetype from = reader.offset();
    reader.skipValue();
    arguments.arguments_.append({kindOf(first), json.sliced(from, reader.offset() - from)});
  } while (reader.consume(','));
  reader.expect(']');
  return arguments;
}

// `index` must be below size(); each call decodes the span afresh.
QString RpcArguments::text(qsizetype index) const {
  JsonReader reader(arguments_[index].json, "call");
  return reader.readString();
}

double RpcArguments::number(qsizetype index) const {
  JsonReader reader(arguments_[index].json, "call");
  return reader.readNumber();
}

}  // namespace rqm::appserver
