// The values of one record in a compact, implicitly shared form.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <string>

#include "host/data/FieldTypes.h"

namespace rqm {

// A record's values laid out for the field list it was built for: a null bit per field, an
// 8-byte slot per field (a float, a date-time, or the place of a text), then the texts in UTF-8.
// Copies share the bytes, so a change log keeps originals at no cost. A Row does not know its
// fields: every accessor takes the field list the row was built with.
class Row {
 public:
  Row() = default;

  // A row of nulls.
  static Row nulls(const FieldDefs& fields);
  // Values as QVariant: an invalid QVariant is null; otherwise a text, a number or a date-time
  // matching the field's type. A text longer than the field's size is cut to its size.
  static Row fromValues(const FieldDefs& fields, const QVariantList& values);

  bool isValid() const { return !bytes_.isEmpty(); }
  bool isNull(const FieldDefs& fields, int index) const;
  QString text(const FieldDefs& fields, int index) const;         // null: empty
  QByteArrayView utf8(const FieldDefs& fields, int index) const;  // a text field's bytes
  double number(const FieldDefs& fields, int index) const;        // null: 0
  QDateTime dateTime(const FieldDefs& fields, int index) const;   // null: invalid (no date)
  qint64 stamp(const FieldDefs& fields, int index) const;         // a date-time as dateTimeStamp()
  QVariant value(const FieldDefs& fields, int index) const;       // null: invalid QVariant
  QVariantList values(const FieldDefs& fields) const;

  bool sameValues(const Row& other) const { return bytes_ == other.bytes_; }
  qsizetype byteSize() const { return bytes_.size(); }

 private:
  friend class RowBuilder;
  explicit Row(QByteArray bytes) : bytes_(std::move(bytes)) {}
  QByteArray bytes_;
};

// Builds a Row field by field, in field order. Used by the packet decoder and by record sets.
class RowBuilder {
 public:
  explicit RowBuilder(const FieldDefs& fields);
  void addNull();
  void addText(QStringView text);                  // cut to the field's size
  void addUtf8(const char* data, qsizetype size);  // already valid UTF-8 and within the size
  void addNumber(double value);
  void addDateTime(const QDateTime& value);  // invalid: null
  void addDateTimeStamp(qint64 stamp);       // see dateTimeStamp()
  int nextIndex() const { return next_; }
  // The row built so far; the builder starts the next one.
  Row take();

 private:
  const FieldDefs& fields_;
  std::string bytes_;
  int next_ = 0;
  qsizetype textStart_;
};

// A date-time as one number independent of time zones: milliseconds from the start of the
// Julian calendar's day 0, as a naive local date and time.
qint64 dateTimeStamp(const QDateTime& value);
QDateTime dateTimeFromStamp(qint64 stamp);

}  // namespace rqm
