// A strict, allocation-light JSON reader over UTF-8 bytes, for record packets.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string>

namespace rqm {

class JsonReader {
 public:
  // `subject` names what is read in error messages ("Invalid <subject> at byte n: ...").
  explicit JsonReader(QByteArrayView json, const char* subject = "record packet")
      : begin_(json.data()), pos_(begin_), end_(begin_ + json.size()), subject_(subject) {}

  // The helpers below run for every token of a packet: inline, so that no call goes through
  // the shared library's call table.
  void skipSpace() {
    while (pos_ < end_ && (*pos_ == ' ' || *pos_ == '\n' || *pos_ == '\r' || *pos_ == '\t'))
      ++pos_;
  }
  char peek() {  // after skipping blanks; '\0' at the end
    skipSpace();
    return pos_ < end_ ? *pos_ : '\0';
  }
  void expect(char c) {
    if (peek() != c) failExpecting(c);
    ++pos_;
  }
  bool consume(char c) {  // after blanks: takes c when it is next
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  // Reads a string into `utf8` (unescaped, validated UTF-8).
  void readString(std::string& utf8);
  QString readString();
  double readNumber();
  bool readBool();
  bool readNull();  // takes a null when it is next
  void skipValue();
  void expectEnd();
  qsizetype offset() const { return pos_ - begin_; }
  void seek(qsizetype offset) { pos_ = begin_ + offset; }

  [[noreturn]] void fail(const QString& what) const;

 private:
  [[noreturn]] void failExpecting(char c) const;
  void readLiteral(const char* word);
  const char* scanNumber() const;
  void appendUtf8Checked(std::string& out, const char* from, const char* to);
  void skipDepth(int depth);

  const char* begin_;
  const char* pos_;
  const char* end_;
  const char* subject_;
  std::string skipped_;  // the texts of skipped values, one at a time
};

}  // namespace rqm
