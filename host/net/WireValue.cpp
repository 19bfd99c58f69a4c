/*
 * Converts variants to JSON and back. toWire builds a QJsonValue tree, appendWire writes the text
 * straight into a byte array, and fromWire reads a tree into variants. The two writers choose by
 * the stored type in parallel branches, so a type added to one needs its counterpart in the other.
 * All three recurse through maps and lists, and a record packet can sit at any level.
 */
#include "host/net/WireValue.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include "host/data/JsonText.h"
#include "host/data/RecordPacket.h"

namespace rqm::net {

namespace {

const QString kFormatKey = QStringLiteral("format");

// Writes the clock fields as they stand, with milliseconds and without a zone or offset: 5 March
// 2024, 07:08:09.010 becomes "2024-03-05T07:08:09.010".
QString wireDateTime(const QDateTime& dt) {
  return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace

QJsonValue toWire(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QJsonValue::Null;
  if (value.canConvert<RecordPacket>() && value.metaType() == QMetaType::fromType<RecordPacket>())
    return value.value<RecordPacket>().toJsonObject();
  switch (value.metaType().id()) {
    case QMetaType::QString:
      return value.toString();
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toDouble();
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      // A variant can be valid while the date inside it is not, so the test at the top does not
      // replace this one.
      if (!dt.isValid()) return QJsonValue::Null;
      return wireDateTime(dt);
    }
    case QMetaType::QDate: {
      const QDate d = value.toDate();
      if (!d.isValid()) return QJsonValue::Null;
      // A bare date travels in the date-time format at midnight, so the receiver meets one format
      // for both.
      return wireDateTime(QDateTime(d, QTime(0, 0)));
    }
    case QMetaType::QVariantMap: {
      QJsonObject object;
      // The local copy gives begin() and end() the same container; two calls to toMap() would give
      // iterators of different temporaries.
      const QVariantMap map = value.toMap();
      for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), toWire(it.value()));
      return object;
    }
    case QMetaType::QVariantList: {
      QJsonArray array;
      for (const QVariant& item : value.toList())
        array.append(toWire(item));
      return array;
    }
    default:
      // Types without a case of their own travel as whatever text QVariant converts them to.
      return value.toString();
  }
}

void appendWire(QByteArray& out, const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    out.append("null");
    return;
  }
  // The packet type is compared before the switch because its metatype id is assigned at run time
  // and cannot be a case label.
  if (value.metaType() == QMetaType::fromType<RecordPacket>()) {
    value.value<RecordPacket>().appendJson(out);
    return;
  }
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      out.append(value.toBool() ? "true" : "false");
      return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      // JSON has no notation for infinity or NaN, so these become null. Other numbers get the
      // shortest digits that read back as the same double, so 0.1 is written as 0.1.
      if (qIsFinite(number))
        out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
      else
        out.append("null");
      return;
    }
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      if (dt.isValid())
        rqm::appendJsonString(out, wireDateTime(dt).toUtf8());
      else
        out.append("null");
      return;
    }
    case QMetaType::QDate: {
      const QDate d = value.toDate();
      if (d.isValid())
        rqm::appendJsonString(out, wireDateTime(QDateTime(d, QTime(0, 0))).toUtf8());
      else
        out.append("null");
      return;
    }
    case QMetaType::QVariantMap: {
      const QVariantMap map = value.toMap();
      out.append('{');
      for (auto it = map.begin(); it != map.end(); ++it) {
        // The comma goes before every entry but the first, so an empty map gives {} and no comma
        // trails.
        if (it != map.begin()) out.append(',');
        rqm::appendJsonString(out, it.key().toUtf8());
        out.append(':');
        appendWire(out, it.value());
      }
      out.append('}');
      return;
    }
    case QMetaType::QVariantList: {
      const QVariantList list = value.toList();
      out.append('[');
      for (qsizetype i = 0; i < list.size(); ++i) {
        if (i) out.append(',');
        appendWire(out, list[i]);
      }
      out.append(']');
      return;
    }
    default:
      rqm::appendJsonString(out, value.toString().toUtf8());
  }
}

QVariant fromWire(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      return {};
    case QJsonValue::Bool:
      return value.toBool();
    case QJsonValue::Double:
      // Every number comes back as a double, even one sent from an integer variant.
      return value.toDouble();
    case QJsonValue::String:
      // A date-time sent by toWire comes back as text; the caller has to parse it.
      return value.toString();
    case QJsonValue::Array: {
      QVariantList list;
      for (const QJsonValue& item : value.toArray())
        list.append(fromWire(item));
      return list;
    }
    case QJsonValue::Object: {
      const QJsonObject object = value.toObject();
      // The key alone decides: an object with "format" is read as a packet, whatever else it
      // holds, so an ordinary map cannot use that name.
      if (object.contains(kFormatKey))
        return QVariant::fromValue(RecordPacket::fromJsonObject(object));
      QVariantMap map;
      for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), fromWire(*it));
      return map;
    }
  }
  return {};
}

}  // namespace rqm::net
