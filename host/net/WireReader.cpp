/*
 * Turns JSON text into nested variants by recursive descent over a single reader, choosing each
 * branch from the next character. Objects become maps unless a "format" key marks them as a record
 * packet, which is handed to RecordPacket instead. readWire starts the descent at depth 0 and then
 * requires the text to end.
 */
#include "host/net/WireReader.h"

#include "host/data/JsonReader.h"
#include "host/data/RecordPacket.h"

namespace rqm::net {

namespace {

constexpr int kMaxDepth = 64;

QVariant readValue(JsonReader& reader, QByteArrayView json, int depth) {
  // The outermost value has depth 0, so a value at depth 64 is still read and one at 65 is
  // refused; this bounds the recursion on the stack.
  if (depth > kMaxDepth) reader.fail(QStringLiteral("nested too deeply"));
  switch (reader.peek()) {
    case '{': {
      // Both packet paths need the object's first byte: one rewinds to it, the other slices the
      // text from it.
      const qsizetype start = reader.offset();
      reader.expect('{');
      QVariantMap map;
      if (reader.consume('}')) return map;
      QString key = reader.readString();
      // A packet writes "format" first; the codec reads it in place.
      if (key == QLatin1String("format")) {
        reader.seek(start);
        return QVariant::fromValue(RecordPacket::read(reader));
      }
      for (;;) {
        reader.expect(':');
        // A repeated key keeps its last value, as insert replaces the earlier one.
        map.insert(key, readValue(reader, json, depth + 1));
        if (!reader.consume(',')) break;
        key = reader.readString();
      }
      reader.expect('}');
      // A packet whose fields came in another order (written through a JSON tree).
      if (map.contains(QStringLiteral("format")))
        return QVariant::fromValue(
            RecordPacket::fromJson(json.sliced(start, reader.offset() - start)));
      return map;
    }
    case '[': {
      reader.expect('[');
      QVariantList list;
      if (reader.consume(']')) return list;
      do {
        list.append(readValue(reader, json, depth + 1));
      } while (reader.consume(','));
      reader.expect(']');
      return list;
    }
    case '"':
      return reader.readString();
    case 't':
    case 'f':
      return reader.readBool();
    case 'n':
      reader.readNull();
      return {};
    default:
      return reader.readNumber();
  }
}

}  // namespace

QVariant readWire(QByteArrayView json) {
  JsonReader reader(json);
  QVariant value = readValue(reader, json, 0);
  reader.expectEnd();
  return value;
}

}  // namespace rqm::net
