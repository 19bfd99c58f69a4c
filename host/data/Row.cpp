/*
 * Packs the values of one record into a single byte array and reads them back by field index.
 * RowBuilder fills a working buffer in field order: each add call serves the field at next_ and
 * steps on, and take() turns the buffer into a Row and clears it for the next. Readers test the
 * null bit first, then compute the slot's place from the field count, so a different field list
 * would make them read the wrong bytes.
 */
#include "host/data/Row.h"

#include <QStringEncoder>
#include <cstring>

namespace rqm {
namespace {

constexpr qint64 msPerDay = 86'400'000;

// Rounds up to whole bytes: 8 fields need 1 byte, 9 need 2.
qsizetype nullBytes(qsizetype count) {
  return (count + 7) / 8;
}
qsizetype slotOffset(qsizetype count, int index) {
  return nullBytes(count) + qsizetype(index) * 8;
}
// Text offsets count from here. With 3 fields there is 1 null byte and 24 slot bytes, so texts
// start at 25.
qsizetype textStart(qsizetype count) {
  return nullBytes(count) + count * 8;
}

template <typename T>
T readSlot(const QByteArray& bytes, qsizetype offset) {
  T value{};
  // A slot that would reach past the end of the bytes reads as zero.
  if (offset + qsizetype(sizeof value) > bytes.size()) return value;
  // Slots follow the null bytes directly, so with 3 fields the first stands at offset 1. Copying
  // the bytes avoids a misaligned read.
  std::memcpy(&value, bytes.constData() + offset, sizeof value);
  return value;
}

// Must stay 8 bytes long to fill exactly one slot.
struct TextSlot {
  quint32 offset;
  quint32 length;
};

}  // namespace

qint64 dateTimeStamp(const QDateTime& value) {
  return value.date().toJulianDay() * msPerDay + value.time().msecsSinceStartOfDay();
}

QDateTime dateTimeFromStamp(qint64 stamp) {
  qint64 day = stamp / msPerDay;
  qint64 ms = stamp % msPerDay;
  // Division truncates toward zero, so a negative stamp needs the day before: -1 gives day 0 and
  // ms -1, corrected to day -1 and ms 86399999.
  if (ms < 0) {
    ms += msPerDay;
    --day;
  }
  return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

Row Row::nulls(const FieldDefs& fields) {
  RowBuilder builder(fields);
  for (int i = 0; i < fields.size(); ++i)
    builder.addNull();
  return builder.take();
}

Row Row::fromValues(const FieldDefs& fields, const QVariantList& values) {
  RowBuilder builder(fields);
  for (int i = 0; i < fields.size(); ++i) {
    // A list shorter than the field list leaves the remaining fields null.
    const QVariant value = i < values.size() ? values[i] : QVariant();
    if (!value.isValid() || value.isNull()) {
      builder.addNull();
      continue;
    }
    switch (fields[i].type) {
      case TFieldType::ftString:
        builder.addText(value.toString());
        break;
      case TFieldType::ftFloat:
        builder.addNumber(value.toDouble());
        break;
      case TFieldType::ftDateTime:
        builder.addDateTime(value.toDateTime());
        break;
    }
  }
  return builder.take();
}

bool Row::isNull(const FieldDefs& fields, int index) const {
  if (bytes_.isEmpty()) return true;
  // One bit per field, lowest first: field 10 is bit 2 of byte 1.
  return (quint8(bytes_[index / 8]) >> (index % 8)) & 1;
}

QString Row::text(const FieldDefs& fields, int index) const {
  if (isNull(fields, index)) return {};
  const qsizetype count = fields.size();
  // value() calls back into text() only for text fields, so this detour for the other types cannot
  // loop.
  if (fields[index].type != TFieldType::ftString) return value(fields, index).toString();
  const auto slot = readSlot<TextSlot>(bytes_, slotOffset(count, index));
  return QString::fromUtf8(bytes_.constData() + textStart(count) + slot.offset, slot.length);
}

// The view points into this row's own bytes and copies nothing, so it must not outlive them.
QByteArrayView Row::utf8(const FieldDefs& fields, int index) const {
  if (isNull(fields, index) || fields[index].type != TFieldType::ftString) return {};
  const qsizetype count = fields.size();
  const auto slot = readSlot<TextSlot>(bytes_, slotOffset(count, index));
  return QByteArrayView(bytes_.constData() + textStart(count) + slot.offset, slot.length);
}

double Row::number(const FieldDefs& fields, int index) const {
  if (isNull(fields, index)) return 0;
  if (fields[index].type != TFieldType::ftFloat) return value(fields, index).toDouble();
  return readSlot<double>(bytes_, slotOffset(fields.size(), index));
}

QDateTime Row::dateTime(const FieldDefs& fields, int index) const {
  if (isNull(fields, index) || fields[index].type != TFieldType::ftDateTime) return {};
  return dateTimeFromStamp(readSlot<qint64>(bytes_, slotOffset(fields.size(), index)));
}

qint64 Row::stamp(const FieldDefs& fields, int index) const {
  if (isNull(fields, index) || fields[index].type != TFieldType::ftDateTime) return 0;
  return readSlot<qint64>(bytes_, slotOffset(fields.size(), index));
}

QVariant Row::value(const FieldDefs& fields, int index) const {
  if (isNull(fields, index)) return {};
  switch (fields[index].type) {
    case TFieldType::ftString:
      return text(fields, index);
    case TFieldType::ftFloat:
      return number(fields, index);
    case TFieldType::ftDateTime:
      return dateTime(fields, index);
  }
  return {};
}

QVariantList Row::values(const FieldDefs& fields) const {
  QVariantList list;
  list.reserve(fields.size());
  for (int i = 0; i < fields.size(); ++i)
    list.append(value(fields, i));
  return list;
}

RowBuilder::RowBuilder(const FieldDefs& fields)
    : fields_(fields), textStart_(textStart(fields.size())) {
  bytes_.assign(size_t(textStart_), '\0');
}

void RowBuilder::addNull() {
  // The slot keeps its zero bytes, so two nulls compare equal in sameValues(), which compares raw
  // bytes.
  bytes_[size_t(next_ / 8)] = char(quint8(bytes_[size_t(next_ / 8)]) | (1u << (next_ % 8)));
  ++next_;
}

void RowBuilder::addText(QStringView text) {
  const int size = fields_[next_].size;
  if (size > 0 && text.size() > size) {  // may hold more characters than fit: cut it
    const QString cut = cutToCharacters(text.toString(), size);
    return addText(cut);
  }
  // Encoded straight into the row: at most three bytes per UTF-16 unit.
  const size_t start = bytes_.size();
  bytes_.resize(start + size_t(text.size()) * 3);
  QStringEncoder encoder(QStringEncoder::Utf8);
  char* end = encoder.appendToBuffer(bytes_.data() + start, text);
  // Drops the unused part of the reserve, so the next text starts right after this one.
  bytes_.resize(size_t(end - bytes_.data()));
  const TextSlot slot{quint32(start - size_t(textStart_)), quint32(bytes_.size() - start)};
  // The slot's address is taken only now, because the resize above may have moved the buffer.
  std::memcpy(bytes_.data() + slotOffset(fields_.size(), next_), &slot, sizeof slot);
  ++next_;
}

void RowBuilder::addUtf8(const char* data, qsizetype size) {
  // The offset is taken before the append, while the buffer's end is still where this text will
  // start.
  const TextSlot slot{quint32(bytes_.size() - size_t(textStart_)), quint32(size)};
  std::memcpy(bytes_.data() + slotOffset(fields_.size(), next_), &slot, sizeof slot);
  bytes_.append(data, size_t(size));
  ++next_;
}

void RowBuilder::addNumber(double value) {
  std::memcpy(bytes_.data() + slotOffset(fields_.size(), next_), &value, sizeof value);
  ++next_;
}

void RowBuilder::addDateTime(const QDateTime& value) {
  if (!value.isValid()) return addNull();
  addDateTimeStamp(dateTimeStamp(value));
}

void RowBuilder::addDateTimeStamp(qint64 stamp) {
  std::memcpy(bytes_.data() + slotOffset(fields_.size(), next_), &stamp, sizeof stamp);
  ++next_;
}

Row RowBuilder::take() {
  // Each field needs exactly one add call, null or not, before the row is taken.
  Q_ASSERT(next_ == fields_.size());
  // One exact allocation per row; the working buffer keeps its capacity for the next row.
  Row row(QByteArray(bytes_.data(), qsizetype(bytes_.size())));
  // Null bits are only ever set by addNull(), so they must be zeroed here or they would carry over
  // into the next row.
  bytes_.assign(size_t(textStart_), '\0');
  next_ = 0;
  return row;
}

}  // namespace rqm
