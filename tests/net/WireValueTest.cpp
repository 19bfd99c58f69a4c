// A call's arguments written straight as JSON text are the values a JSON document of them holds.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include "host/data/RecordPacket.h"
#include "host/net/WireValue.h"

namespace rqm::testing {
namespace {

// The rows hold what is awkward to write as text: accents and quotes, a date without a time (Qt
// takes it as midnight), nulls and a very small number.
RecordPacket packetOfTwoRows() {
  RecordPacket packet;
  packet.fields = {{"CODE", TFieldType::ftString, 10},
                   {"VALUE", TFieldType::ftFloat, 0},
                   {"WHEN", TFieldType::ftDateTime, 0}};
  packet.rows.append(
      Row::fromValues(packet.fields, {"Ação \"1\"", 2.5, QDateTime(QDate(2026, 12, 18), {})}));
  packet.rows.append(Row::fromValues(packet.fields, {QVariant(), 1e-7, QVariant()}));
  return packet;
}

TEST(WireValue, WrittenTextHoldsWhatTheJsonDocumentHolds) {
  // The cases include an invalid, a typed null and an empty text value, control characters that
  // need escaping, and 9007199254740991, which is 2^53 - 1, the top of the range where a double
  // holds each integer exactly.
  const QVariant cases[] = {
      QVariant(),
      QVariant(QMetaType::fromType<QString>()),
      QString(),
      QString::fromUtf8("Solicitação \"ñ\" \\ \n\t\r\x01 fim"),
      true,
      false,
      0,
      -7,
      qlonglong(9007199254740991LL),
      2.5,
      -1e-7,
      1e300,
      QDateTime(QDate(2026, 12, 18), QTime(10, 30, 5, 250)),
      QDateTime(),
      QDate(2026, 1, 2),
      QDate(),
      QVariantMap{{"b", 1}, {"a", QVariantList{1, "x", QVariant()}}},
      QVariantList{},
      QVariantMap{},
      QVariant::fromValue(packetOfTwoRows()),
  };
  for (const QVariant& value : cases) {
    SCOPED_TRACE(value.toString().toStdString());
    // The value is wrapped in an array because a JSON document has an array or an object at its
    // top, and most cases are neither.
    QByteArray text = "[";
    net::appendWire(text, value);
    text.append(']');
    QJsonParseError error;
    const QJsonDocument written = QJsonDocument::fromJson(text, &error);
    // Stops here on malformed text, since the comparison below would then say nothing about the
    // value.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    EXPECT_EQ(written.array().at(0), net::toWire(value)) << text.toStdString();
  }
}

}  // namespace
}  // namespace rqm::testing
