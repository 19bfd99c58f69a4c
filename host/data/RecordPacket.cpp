/*
 * Converts record packets between memory and JSON text. Reading goes through PacketReader, which
 * takes the members in the order they come, checks each value against the field list and builds
 * the rows. Writing puts the head with the fields first and then the rows, either through
 * PacketWriter for plain packets or change by change for deltas. Both directions share the format
 * name and the same date-time and null conventions. Faults in the text end the read with an
 * exception that names the byte and, where known, the row and field.
 */
#include "host/data/RecordPacket.h"

#include <QDate>
#include <QJsonDocument>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "host/data/JsonReader.h"
#include "host/data/JsonText.h"

namespace {

using rqm::DeltaRow;
using rqm::FieldDef;
using rqm::FieldDefs;
using rqm::JsonReader;
using rqm::Row;
using rqm::RowBuilder;

// Written into each packet and compared exactly on reading, so a packet with another format text
// is refused.
const QString formatName = QStringLiteral("rqm-packet/1");

// ---- reading ----

qsizetype utf8Characters(const std::string& utf8) {
  qsizetype count = 0;
  // Bytes of the form 10xxxxxx continue a character; counting the others counts the characters.
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// Gives the byte offset at which the first character beyond the limit starts, so a cut there
// splits none. For C3 A9 61 62 and a limit of 2 it is 3; a shorter text gives its full length.
size_t utf8PrefixBytes(const std::string& utf8, qsizetype characters) {
  qsizetype count = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (count == characters) return i;
      ++count;
    }
  }
  return utf8.size();
}

// Does not check the text's length: the caller must have made sure that the whole range exists.
bool digits(const std::string& s, int from, int count, int& value) {
  value = 0;
  for (int i = from; i < from + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss" or "yyyy-MM-ddTHH:mm:ss.zzz", a naive local date-time.
// Gives the date-time as a time-zone free stamp (see rqm::dateTimeStamp): building a local
// QDateTime per value would consult the time-zone database every time.
bool parseDateTime(const std::string& s, qint64& out) {
  int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
  // The three accepted lengths also make the fixed positions read below valid.
  if (s.size() != 10 && s.size() != 19 && s.size() != 23) return false;
  if (!digits(s, 0, 4, y) || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
      !digits(s, 8, 2, d))
    return false;
  if (s.size() >= 19 && (s[10] != 'T' || !digits(s, 11, 2, h) || s[13] != ':' ||
                         !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, se)))
    return false;
  if (s.size() == 23 && (s[19] != '.' || !digits(s, 20, 3, ms))) return false;
  const QDate date(y, mo, d);
  const QTime time(h, mi, se, ms);
  // The digit tests let 2023-02-31 or 24:00:00 through; the date and time classes refuse them
  // here.
  if (!date.isValid() || !time.isValid()) return false;
  // Milliseconds counted from Julian day 0: 1970-01-01 is day 2440588, so one second past its
  // midnight gives 210866803201000.
  out = date.toJulianDay() * 86'400'000 + time.msecsSinceStartOfDay();
  return true;
}

// Reads one packet from a reader that it does not own. The rows can be decoded once the fields are
// known, so rows that come earlier are skipped and read in a second pass. The object serves for a
// single packet, since read moves the result out.
class PacketReader {
 public:
  explicit PacketReader(JsonReader& reader) : r_(reader) {}

  RecordPacket read() {
    bool haveFormat = false, haveDelta = false, haveFields = false;
    // Minus one means that no rows were seen. Otherwise it is the offset of their array, which
    // also serves to notice a second one.
    qsizetype rowsAt = -1;
    bool rowsReadAsDelta = false, rowsRead = false;
    r_.expect('{');
    if (!r_.consume('}')) {
      do {
        const QString key = r_.readString();
        r_.expect(':');
        if (key == QLatin1String("format")) {
          // Members given twice are refused, so no later value silently replaces an earlier one.
          once(haveFormat, key);
          if (r_.peek() != '"') r_.fail(QStringLiteral("\"format\" must be a text"));
          const QString format = r_.readString();
          if (format != formatName)
            r_.fail(QStringLiteral("unsupported format \"%1\", expected \"%2\"")
                        .arg(format, formatName));
        } else if (key == QLatin1String("delta")) {
          once(haveDelta, key);
          packet_.isDelta = r_.readBool();
        } else if (key == QLatin1String("fields")) {
          once(haveFields, key);
          readFields();
        } else if (key == QLatin1String("rows")) {
          if (rowsAt >= 0) r_.fail(QStringLiteral("\"rows\" given twice"));
          r_.skipSpace();
          rowsAt = r_.offset();
          if (haveFields) {
            readRows();
            rowsRead = true;
            rowsReadAsDelta = packet_.isDelta;
          } else {
            // Without the fields nothing but the JSON grammar can be checked; the values get their
            // checks in the second pass.
            r_.skipValue();
          }
        } else {
          r_.fail(QStringLiteral("unknown member \"%1\"").arg(key));
        }
      } while (r_.consume(','));
    }
    r_.expect('}');
    // The required members are checked after the closing brace, because they may come in any
    // order.
    if (!haveFormat) r_.fail(QStringLiteral("missing \"format\""));
    if (!haveFields) r_.fail(QStringLiteral("missing \"fields\""));
    if (rowsAt < 0) r_.fail(QStringLiteral("missing \"rows\""));
    // A second pass is needed when the rows stood before the fields, or when the delta setting is
    // no longer the one they were read under.
    if (!rowsRead || rowsReadAsDelta != packet_.isDelta) {
      packet_.rows.clear();
      packet_.changes.clear();
      // Remembers the packet's end, so that after the detour the cursor stands behind the packet
      // again for whatever the caller reads next.
      const qsizetype end = r_.offset();
      r_.seek(rowsAt);
      readRows();
      r_.seek(end);
    }
    return std::move(packet_);
  }

 private:
  void once(bool& seen, const QString& key) {
    if (seen) r_.fail(QStringLiteral("\"%1\" given twice").arg(key));
    seen = true;
  }

  // Reads the field list and checks each definition once its object is closed, since name, type
  // and size may come in any order. An empty list is accepted.
  void readFields() {
    r_.expect('[');
    if (r_.consume(']')) return;
    do {
      FieldDef def;
      bool haveName = false, haveType = false, haveSize = false;
      r_.expect('{');
      if (!r_.consume('}')) {
        do {
          const QString key = r_.readString();
          r_.expect(':');
          if (key == QLatin1String("name")) {
            once(haveName, key);
            def.name = r_.readString();
          } else if (key == QLatin1String("type")) {
            once(haveType, key);
            const QString type = r_.readString();
            if (type == QLatin1String("string"))
              def.type = TFieldType::ftString;
            else if (type == QLatin1String("float"))
              def.type = TFieldType::ftFloat;
            else if (type == QLatin1String("datetime"))
              def.type = TFieldType::ftDateTime;
            else
              r_.fail(QStringLiteral("unknown field type \"%1\"").arg(type));
          } else if (key == QLatin1String("size")) {
            once(haveSize, key);
            const double size = r_.readNumber();
            // Tested as a double before the conversion, so fractions and values too big for an int
            // do not get that far. Zero passes here and is refused below for texts.
            if (size < 0 || size > 1'000'000 || size != std::floor(size))
              r_.fail(QStringLiteral("bad size of field %1").arg(packet_.fields.size() + 1));
            def.size = int(size);
          } else {
            r_.fail(QStringLiteral("unknown member \"%1\" of a field").arg(key));
          }
        } while (r_.consume(','));
      }
      r_.expect('}');
      // Counted from 1 for the messages, as a field without a name can be pointed out in no other
      // way.
      const int number = int(packet_.fields.size()) + 1;
      if (!haveName || def.name.isEmpty())
        r_.fail(QStringLiteral("field %1 has no name").arg(number));
      if (!haveType) r_.fail(QStringLiteral("field %1 has no type").arg(def.name));
      if (def.type == TFieldType::ftString && (!haveSize || def.size < 1))
        r_.fail(QStringLiteral("text field %1 needs a size of at least 1").arg(def.name));
      // A size of 0 is tolerated on numbers and date-times, as it says the same as leaving it out.
      if (def.type != TFieldType::ftString && def.size != 0)
        r_.fail(QStringLiteral("field %1 is not a text and takes no size").arg(def.name));
      // Names are unique ignoring letter case; a set keeps the check linear in the field count.
      if (!seenNames_.insert(def.name.toCaseFolded()).second)
        r_.fail(QStringLiteral("field %1 given twice").arg(def.name));
      packet_.fields.append(def);
    } while (r_.consume(','));
    r_.expect(']');
  }

  void readRows() {
    r_.expect('[');
    if (r_.consume(']')) return;
    do {
      // Counted from 1 and used in the messages. It goes back to 0 after the array, so that a
      // further pass numbers the rows afresh.
      ++rowNumber_;
      if (packet_.isDelta)
        packet_.changes.append(readDeltaRow());
      else
        packet_.rows.append(readValues(false));
    } while (r_.consume(','));
    r_.expect(']');
    rowNumber_ = 0;
  }

  // Reads one change, an object with its state and one or two value arrays, again in any order.
  DeltaRow readDeltaRow() {
    DeltaRow row;
    bool haveState = false, haveValues = false, haveOriginal = false;
    r_.expect('{');
    if (!r_.consume('}')) {
      do {
        const QString key = r_.readString();
        r_.expect(':');
        if (key == QLatin1String("state")) {
          once(haveState, key);
          const QString state = r_.readString();
          if (state == QLatin1String("inserted"))
            row.state = TRowState::Inserted;
          else if (state == QLatin1String("modified"))
            row.state = TRowState::Modified;
          else if (state == QLatin1String("deleted"))
            row.state = TRowState::Deleted;
          else
            r_.fail(QStringLiteral("row %1: unknown state \"%2\"").arg(rowNumber_).arg(state));
        } else if (key == QLatin1String("values")) {
          once(haveValues, key);
          row.values = readValues(true);
        } else if (key == QLatin1String("original")) {
          once(haveOriginal, key);
          row.original = readValues(true);
        } else {
          r_.fail(QStringLiteral("row %1: unknown member \"%2\"").arg(rowNumber_).arg(key));
        }
      } while (r_.consume(','));
    }
    r_.expect('}');
    if (!haveState) r_.fail(QStringLiteral("row %1 has no state").arg(rowNumber_));
    const bool needsValues = row.state != TRowState::Deleted;
    const bool needsOriginal = row.state != TRowState::Inserted;
    // Comparing for inequality catches a missing array as well as a surplus one: a deleted row
    // that also carries values is refused.
    if (haveValues != needsValues || haveOriginal != needsOriginal)
      r_.fail(QStringLiteral("row %1: an inserted row carries values, a modified row values and "
                             "original, a deleted row original only")
                  .arg(rowNumber_));
    return row;
  }

  [[noreturn]] void failValue(int field, const QString& what) {
    r_.fail(QStringLiteral("row %1, field %2: %3")
                .arg(rowNumber_)
                .arg(packet_.fields[field].name, what));
  }

  // Reads one array of values, matched to the fields by position. With strictSize, used for
  // changes, a text that is too long is an error; without it, for plain rows, the text is cut to
  // the field's width.
  Row readValues(bool strictSize) {
    const FieldDefs& fields = packet_.fields;
    const int count = int(fields.size());
    RowBuilder& builder = builderFor();
    r_.expect('[');
    for (int i = 0; i < count; ++i) {
      if (i > 0 && !r_.consume(',')) {
        // Tells a row that ends early from one with a missing comma, so that the message fits the
        // fault.
        if (r_.peek() == ']')
          r_.fail(QStringLiteral("row %1 has %2 values, %3 expected")
                      .arg(rowNumber_)
                      .arg(i)
                      .arg(count));
        r_.fail(QStringLiteral("row %1: expected ','").arg(rowNumber_));
      }
      // The count test lets an empty array stand for a row when the packet has no fields.
      if (i == 0 && r_.peek() == ']' && count > 0)
        r_.fail(QStringLiteral("row %1 has 0 values, %2 expected").arg(rowNumber_).arg(count));
      // Tried before the type is looked at, so null is accepted for a field of any type.
      if (r_.readNull()) {
        builder.addNull();
        continue;
      }
      const char next = r_.peek();
      switch (fields[i].type) {
        case TFieldType::ftString: {
          if (next != '"') failValue(i, QStringLiteral("expected a text"));
          r_.readString(scratch_);
          // A character takes at least one byte: only a long text needs counting.
          const qsizetype characters =
              qsizetype(scratch_.size()) > fields[i].size ? utf8Characters(scratch_) : 0;
          // The width is in characters and not bytes: a text of 6 bytes and 3 characters fits a
          // field of size 3.
          if (characters > fields[i].size) {
            if (strictSize)
              failValue(i, QStringLiteral("text of %1 characters, longer than the field's %2")
                               .arg(characters)
                               .arg(fields[i].size));
            scratch_.resize(utf8PrefixBytes(scratch_, fields[i].size));
          }
          builder.addUtf8(scratch_.data(), qsizetype(scratch_.size()));
          break;
        }
        case TFieldType::ftFloat:
          // The first character is tested here so that the message names the row and field;
          // readNumber by itself would give just the byte.
          if (next != '-' && (next < '0' || next > '9'))
            failValue(i, QStringLiteral("expected a number"));
          builder.addNumber(r_.readNumber());
          break;
        case TFieldType::ftDateTime: {
          if (next != '"') failValue(i, QStringLiteral("expected a date-time text"));
          // Reuses one buffer for texts and date-times, so its content holds just until the next
          // value is read.
          r_.readString(scratch_);
          qint64 value;
          if (!parseDateTime(scratch_, value))
            failValue(i, QStringLiteral("\"%1\" is not a date-time (yyyy-MM-ddTHH:mm:ss)")
                             .arg(QString::fromStdString(scratch_)));
          builder.addDateTimeStamp(value);
          break;
        }
      }
    }
    if (r_.peek() == ',')
      r_.fail(QStringLiteral("row %1 has more than %2 values").arg(rowNumber_).arg(count));
    r_.expect(']');
    return builder.take();
  }

  RowBuilder& builderFor() {
    // Built at the first row. By then the field list is complete, and it cannot change afterwards
    // because a second one is refused.
    if (!builder_) builder_.emplace(packet_.fields);
    return *builder_;
  }

  JsonReader& r_;
  RecordPacket packet_;
  std::optional<RowBuilder> builder_;
  std::unordered_set<QString> seenNames_;
  std::string scratch_;
  int rowNumber_ = 0;
};

// ---- writing ----

char* writeDigits(char* p, int value, int width) {
  // Fills from the right with leading zeros: 7 in width 2 gives 07. Higher digits that do not fit
  // are dropped, so the caller must keep the value within the width.
  for (int i = width - 1; i >= 0; --i, value /= 10)
    p[i] = char('0' + value % 10);
  return p + width;
}

// A text's JSON form at `p`, which has room for six bytes per byte of the text and its quotes.
char* writeEscaped(char* p, QByteArrayView utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  *p++ = '"';
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass unchanged, so UTF-8 characters are written as they are and not as
    // escapes.
    if (c >= 0x20 && c != '"' && c != '\\') {
      *p++ = ch;
      continue;
    }
    *p++ = '\\';
    switch (c) {
      case '"':
      case '\\':
        *p++ = char(c);
        break;
      case '\n':
        *p++ = 'n';
        break;
      case '\r':
        *p++ = 'r';
        break;
      case '\t':
        *p++ = 't';
        break;
      default:
        p = std::copy_n("u00", 3, p);
        *p++ = kHex[c >> 4];
        *p++ = kHex[c & 0xf];
    }
  }
  *p++ = '"';
  return p;
}

// One row as a JSON array, written straight into `out`'s bytes: room for the longest form of
// every value is made once, and the bytes that were not needed are given back at the end.
void appendValues(QByteArray& out, const FieldDefs& fields, const Row& row) {
  constexpr qsizetype kNumberRoom = 32, kDateRoom = 32;
  // Two brackets and a comma for each field. A row with the text ab and a number reserves 2 + 2 +
  // 14 + 32 = 50 bytes.
  qsizetype room = 2 + fields.size();
  for (int i = 0; i < fields.size(); ++i) {
    if (row.isNull(fields, i))
      room += 4;
    else if (fields[i].type == TFieldType::ftString)
      room += 2 + 6 * row.utf8(fields, i).size();
    else
      room += fields[i].type == TFieldType::ftFloat ? kNumberRoom : kDateRoom;
  }
  const qsizetype at = out.size();
  // Growing to at least twice the capacity keeps a long run of rows from copying the buffer for
  // each one.
  if (out.capacity() < at + room) out.reserve(std::max(2 * out.capacity(), at + room));
  out.resize(at + room);
  // Taken after the resize, which may move the bytes; a pointer from before it could be stale.
  char* const begin = out.data();
  char* p = begin + at;
  *p++ = '[';
  for (int i = 0; i < fields.size(); ++i) {
    if (i) *p++ = ',';
    if (row.isNull(fields, i)) {
      p = std::copy_n("null", 4, p);
      continue;
    }
    switch (fields[i].type) {
      case TFieldType::ftString:
        p = writeEscaped(p, row.utf8(fields, i));
        break;
      case TFieldType::ftFloat: {
        const double v = row.number(fields, i);
        // JSON has no form for infinity or not-a-number, so these are written as null and come
        // back as null.
        if (!std::isfinite(v)) {
          p = std::copy_n("null", 4, p);
          break;
        }
        // Gives the shortest text that reads back as the same double, with a point as decimal sign
        // whatever the locale.
        p = std::to_chars(p, p + kNumberRoom, v).ptr;
        break;
      }
      case TFieldType::ftDateTime: {
        const qint64 stamp = row.stamp(fields, i);
        qint64 day = stamp / 86'400'000, ms = stamp % 86'400'000;
        // Division rounds towards zero, so a stamp before day 0 needs a step back: -1 gives day 0
        // and -1 ms, corrected to day -1 and 86399999 ms.
        if (ms < 0) ms += 86'400'000, --day;
        int year, month, dayOfMonth;
        QDate::fromJulianDay(day).getDate(&year, &month, &dayOfMonth);
        const int msec = int(ms);
        *p++ = '"';
        if (year >= 0 && year <= 9999)
          p = writeDigits(p, year, 4);
        else  // outside the four digits, as printf writes it
          p += std::snprintf(p, 8, "%04d", year);
        *p++ = '-';
        p = writeDigits(p, month, 2);
        *p++ = '-';
        p = writeDigits(p, dayOfMonth, 2);
        *p++ = 'T';
        // 45296007 ms splits into 12, 34 and 56, with 007 left for the fraction below.
        p = writeDigits(p, msec / 3'600'000, 2);
        *p++ = ':';
        p = writeDigits(p, msec / 60'000 % 60, 2);
        *p++ = ':';
        p = writeDigits(p, msec / 1000 % 60, 2);
        // The fraction is left out when it is zero. For four-digit years the text then has 19
        // characters, or 23 with a fraction, two of the lengths parseDateTime accepts.
        if (msec % 1000) {
          *p++ = '.';
          p = writeDigits(p, msec % 1000, 3);
        }
        *p++ = '"';
        break;
      }
    }
  }
  *p++ = ']';
  // Gives back the room that was not used; without this, stray bytes would follow the closing
  // bracket.
  out.resize(p - begin);
}

const char* stateName(TRowState state) {
  switch (state) {
    case TRowState::Inserted:
      return "inserted";
    case TRowState::Modified:
      return "modified";
    case TRowState::Deleted:
      return "deleted";
    // The reader knows no such state, and appendJson leaves these rows out before asking for a
    // name.
    case TRowState::Unchanged:
      break;
  }
  return "unchanged";
}

}  // namespace

QByteArray RecordPacket::toJson() const {
  QByteArray out;
  appendJson(out);
  return out;
}

namespace {

// Writes everything up to the open rows array. The delta mark and the fields come before the rows,
// so PacketReader can decode the rows in a single pass. The caller has to close the array and the
// object.
void appendHead(QByteArray& out, const FieldDefs& fields, bool isDelta) {
  out.append("{\"format\":\"");
  out.append(formatName.toLatin1());
  out.append('"');
  if (isDelta) out.append(",\"delta\":true");
  out.append(",\"fields\":[");
  for (int i = 0; i < fields.size(); ++i) {
    if (i) out.append(',');
    out.append("{\"name\":");
    rqm::appendJsonString(out, fields[i].name.toUtf8());
    out.append(",\"type\":\"");
    out.append(rqm::fieldTypeName(fields[i].type));
    out.append('"');
    // Texts alone carry a size, as readFields demands.
    if (fields[i].type == TFieldType::ftString) {
      out.append(",\"size\":");
      out.append(QByteArray::number(fields[i].size));
    }
    out.append('}');
  }
  out.append("],\"rows\":[");
}

}  // namespace

// The head is written at once. After that come any number of add calls and one finish, without
// which the JSON stays open.
rqm::PacketWriter::PacketWriter(QByteArray& out, const FieldDefs& fields)
    : out_(out), fields_(fields) {
  appendHead(out_, fields_, false);
}

void rqm::PacketWriter::add(const Row& row) {
  // The separator goes before a row and not after it, so the last row leaves no trailing comma.
  out_.append(first_ ? "\n" : ",\n");
  first_ = false;
  appendValues(out_, fields_, row);
}

void rqm::PacketWriter::finish() {
  // Closes the rows array and the packet that the constructor opened; with no rows added the array
  // is simply empty.
  out_.append("]}");
}

void RecordPacket::appendJson(QByteArray& out) const {
  // A rough guess of 12 bytes a value to save early regrowth. Rows that need more still fit,
  // because appendValues makes its own room.
  out.reserve(out.size() + 256 + rowCount() * (fields.size() * 12));
  if (!isDelta) {
    rqm::PacketWriter writer(out, fields);
    for (const Row& row : rows)
      writer.add(row);
    writer.finish();
    return;
  }
  appendHead(out, fields, true);
  bool first = true;
  for (const DeltaRow& change : changes) {
    // Skipped before the separator is written, so an unchanged row leaves no stray comma behind.
    if (change.state == TRowState::Unchanged) continue;
    out.append(first ? "\n" : ",\n");
    first = false;
    out.append("{\"state\":\"");
    out.append(stateName(change.state));
    out.append('"');
    // The two conditions mirror the rule in readDeltaRow: inserted rows get values, deleted rows
    // the original, and modified rows both.
    if (change.state != TRowState::Deleted) {
      out.append(",\"values\":");
      appendValues(out, fields, change.values);
    }
    if (change.state != TRowState::Inserted) {
      out.append(",\"original\":");
      appendValues(out, fields, change.original);
    }
    out.append('}');
  }
  out.append("]}");
}

// The text must hold one packet and nothing more than blanks after it; anything else throws.
RecordPacket RecordPacket::fromJson(QByteArrayView json) {
  JsonReader reader(json);
  RecordPacket packet = PacketReader(reader).read();
  reader.expectEnd();
  return packet;
}

// For a packet inside a larger text: the reader is left just behind the packet, and what follows
// is for the caller to check.
RecordPacket RecordPacket::read(rqm::JsonReader& reader) {
  return PacketReader(reader).read();
}

// Goes through the JSON text, so the object has the same members and number forms that toJson
// gives.
QJsonObject RecordPacket::toJsonObject() const {
  return QJsonDocument::fromJson(toJson()).object();
}

RecordPacket RecordPacket::fromJsonObject(const QJsonObject& object) {
  // An object writes its keys sorted, which puts delta and fields before rows, so the rows are
  // still read in one pass.
  return fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
