/*
 * Reads JSON on demand: the caller asks for the value it expects, and the cursor pos_ moves past
 * it towards end_. Blanks before a token are skipped by peek, on which the other reads build.
 * Input that does not fit ends in fail, which throws a PacketError with the cursor's byte offset.
 * Values the caller does not want go through skipValue, which checks their grammar without
 * converting numbers.
 */
#include "host/data/JsonReader.h"

#include <charconv>

#include "host/data/RecordPacket.h"

namespace rqm {

// The reported place is wherever pos_ stands, which is why the code that scans with its own
// pointer sets pos_ before failing on a bad byte.
void JsonReader::fail(const QString& what) const {
  throw PacketError(QStringLiteral("Invalid %1 at byte %2: %3")
                        .arg(QLatin1String(subject_))
                        .arg(offset())
                        .arg(what));
}

void JsonReader::failExpecting(char c) const {
  if (pos_ >= end_) fail(QStringLiteral("unexpected end, expected '%1'").arg(QChar(c)));
  fail(QStringLiteral("expected '%1'").arg(QChar(c)));
}

// Checks the bytes from one pointer to the other as UTF-8 and then appends them unchanged in one
// go. Nothing is appended when a sequence is bad.
void JsonReader::appendUtf8Checked(std::string& out, const char* from, const char* to) {
  const char* p = from;
  while (p < to) {
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
      ++p;
      continue;
    }
    int extra;
    // The smallest code point that needs this many bytes. It exposes overlong forms: C0 80 decodes
    // to 0, below 0x80, and is refused.
    unsigned min;
    unsigned cp;
    if ((b & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, cp = b & 0x07;
    } else {
      pos_ = p;
      fail(QStringLiteral("invalid UTF-8"));
    }
    // The lead byte and its extra bytes must all lie before the end: a two-byte lead as the last
    // byte leaves 1, which is not more than 1.
    if (to - p <= extra) {
      pos_ = p;
      fail(QStringLiteral("invalid UTF-8"));
    }
    for (int i = 1; i <= extra; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if ((c & 0xC0) != 0x80) {
        pos_ = p;
        fail(QStringLiteral("invalid UTF-8"));
      }
      // Each following byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      pos_ = p;
      fail(QStringLiteral("invalid UTF-8"));
    }
    p += extra + 1;
  }
  out.append(from, size_t(to - from));
}

// Copies whole runs of plain bytes instead of single ones: run marks where the current stretch
// began, and it is flushed at an escape or at the closing quote. Testing single bytes for a quote
// or backslash is sound, since the bytes of a multi-byte UTF-8 character are all 0x80 or higher.
void JsonReader::readString(std::string& utf8) {
  utf8.clear();
  expect('"');
  const char* run = pos_;
  while (true) {
    if (pos_ >= end_) fail(QStringLiteral("unterminated string"));
    const auto c = static_cast<unsigned char>(*pos_);
    if (c == '"') {
      appendUtf8Checked(utf8, run, pos_);
      ++pos_;
      return;
    }
    if (c < 0x20) fail(QStringLiteral("control character in string"));
    if (c != '\\') {
      ++pos_;
      continue;
    }
    appendUtf8Checked(utf8, run, pos_);
    if (++pos_ >= end_) fail(QStringLiteral("unterminated string"));
    const char e = *pos_++;
    switch (e) {
      case '"':
      case '\\':
      case '/':
        utf8.push_back(e);
        break;
      case 'b':
        utf8.push_back('\b');
        break;
      case 'f':
        utf8.push_back('\f');
        break;
      case 'n':
        utf8.push_back('\n');
        break;
      case 'r':
        utf8.push_back('\r');
        break;
      case 't':
        utf8.push_back('\t');
        break;
      case 'u': {
        auto hex4 = [this]() {
          if (end_ - pos_ < 4) fail(QStringLiteral("bad \\u escape"));
          unsigned v = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = *pos_++;
            v <<= 4;
            if (h >= '0' && h <= '9')
              v |= unsigned(h - '0');
            else if (h >= 'a' && h <= 'f')
              v |= unsigned(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
              v |= unsigned(h - 'A' + 10);
            else
              fail(QStringLiteral("bad \\u escape"));
          }
          return v;
        };
        unsigned cp = hex4();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A high surrogate needs a second escape right behind it, six bytes in all, or it stands
          // for no character.
          if (end_ - pos_ < 6 || pos_[0] != '\\' || pos_[1] != 'u')
            fail(QStringLiteral("lone surrogate in \\u escape"));
          pos_ += 2;
          const unsigned low = hex4();
          if (low < 0xDC00 || low > 0xDFFF) fail(QStringLiteral("lone surrogate in \\u escape"));
          // Joins the two halves: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          fail(QStringLiteral("lone surrogate in \\u escape"));
        }
        const char32_t ch = cp;
        utf8.append(QString::fromUcs4(&ch, 1).toUtf8().toStdString());
        break;
      }
      default:
        fail(QStringLiteral("bad escape"));
    }
    // The next run starts behind the escape, so its raw bytes are not copied too.
    run = pos_;
  }
}

QString JsonReader::readString() {
  std::string utf8;
  readString(utf8);
  // The length is passed along, so a zero character from an escape does not end the text early.
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

double JsonReader::readNumber() {
  skipSpace();
  const char* start = pos_;
  // The grammar is checked first because from_chars alone would also take words such as inf and
  // nan. The cursor moves after the conversion, so a range error points at the number's start.
  const char* p = scanNumber();
  double value = 0;
  const auto result = std::from_chars(start, p, value);
  if (result.ec != std::errc()) fail(QStringLiteral("number out of range"));
  pos_ = p;
  return value;
}

// The end of the number that starts here, checked against JSON's grammar only: a number
// beyond a double (1e400, an id of many digits) is still JSON.
const char* JsonReader::scanNumber() const {
  const char* p = pos_;
  if (p < end_ && *p == '-') ++p;
  if (p >= end_ || *p < '0' || *p > '9') fail(QStringLiteral("expected a number"));
  // Nothing more is taken after a leading zero. In 01 the number ends at the 0, and the 1 fails as
  // the caller's next token.
  if (*p == '0') {
    ++p;
  } else {
    while (p < end_ && *p >= '0' && *p <= '9')
      ++p;
  }
  if (p < end_ && *p == '.') {
    ++p;
    if (p >= end_ || *p < '0' || *p > '9') fail(QStringLiteral("bad number"));
    while (p < end_ && *p >= '0' && *p <= '9')
      ++p;
  }
  if (p < end_ && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end_ && (*p == '+' || *p == '-')) ++p;
    if (p >= end_ || *p < '0' || *p > '9') fail(QStringLiteral("bad number"));
    while (p < end_ && *p >= '0' && *p <= '9')
      ++p;
  }
  return p;
}

// Expects the cursor on the word's first letter, which the callers ensure by calling peek.
void JsonReader::readLiteral(const char* word) {
  const auto length = qsizetype(std::char_traits<char>::length(word));
  if (end_ - pos_ < length || std::char_traits<char>::compare(pos_, word, length) != 0)
    fail(QStringLiteral("unexpected token"));
  pos_ += length;
}

bool JsonReader::readBool() {
  const char c = peek();
  if (c == 't') return readLiteral("true"), true;
  if (c == 'f') return readLiteral("false"), false;
  fail(QStringLiteral("expected true or false"));
}

// Gives false without taking a token when something else is next, so a caller can try null first
// and then read the real type.
bool JsonReader::readNull() {
  if (peek() != 'n') return false;
  readLiteral("null");
  return true;
}

void JsonReader::skipValue() {
  skipDepth(0);
}

void JsonReader::skipDepth(int depth) {
  // Bounds the recursion: the outermost value has depth 0, so a value inside 65 containers is
  // refused.
  if (depth > 64) fail(QStringLiteral("nesting too deep"));
  std::string& scratch = skipped_;
  switch (peek()) {
    case '"':
      readString(scratch);
      return;
    case '{':
      ++pos_;
      // The empty container is settled before the loop. After a comma the loop demands another
      // member, so a trailing comma is an error.
      if (consume('}')) return;
      do {
        readString(scratch);
        expect(':');
        skipDepth(depth + 1);
      } while (consume(','));
      expect('}');
      return;
    case '[':
      ++pos_;
      if (consume(']')) return;
      do
        skipDepth(depth + 1);
      while (consume(','));
      expect(']');
      return;
    case 't':
    case 'f':
      readBool();
      return;
    case 'n':
      readNull();
      return;
    case '\0':
      fail(QStringLiteral("unexpected end"));
    default:
      skipSpace();
      // Moves past the number without converting it, so 1e400 can be skipped although readNumber
      // refuses it.
      pos_ = scanNumber();
  }
}

void JsonReader::expectEnd() {
  skipSpace();
  if (pos_ != end_) fail(QStringLiteral("text after the packet"));
}

}  // namespace rqm
