// Statements on a Firebird connection through Firebird's own client interface, on the
// attachment the Qt driver opened. The Qt driver runs every statement outside a transaction in
// a read-write transaction of its own, committed with a forced write to disk, and ties a
// prepared statement to the one transaction it was prepared in. Here statements are prepared
// once per connection, reads outside a writing transaction share one read-only read-committed
// transaction (no write at its end), and a writing transaction is as the Qt driver's.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rqm::db::firebird {

struct PreparedStatement;

// A column of the current row as the client library holds it, for readers that build their own
// rows: texts as UTF-8 bytes, floating numbers, and time stamps as a naive local date and time
// (no time-zone lookup). Other kinds (integers, dates, times, booleans, padded fixed-width texts)
// are read through Cursor::value.
struct RawColumn {
  enum class Kind { Null, Text, Number, Stamp, Other };
  Kind kind = Kind::Null;
  const char* text = nullptr;  // Text: not terminated
  int size = 0;                // Text: bytes
  double number = 0;           // Number
  qint64 stamp = 0;            // Stamp: milliseconds from the start of Julian day 0
};

// How a fixed-width text (CHAR) comes back: without its padding, or padded with blanks to its
// width as the Qt driver gives it.
enum class FixedWidthText { Trimmed, Padded };

// What the database or the client library reported, in the Qt driver's terms.
struct Error {
  QSqlError error;
};

// The rows of a statement that ran; read them while it lives. A moved-from cursor is empty.
class Cursor {
 public:
  Cursor() = default;
  Cursor(Cursor&& other) noexcept;
  Cursor& operator=(Cursor&&) = delete;
  Cursor(const Cursor&) = delete;
  ~Cursor();

  bool next();
  QVariant value(int index) const;
  RawColumn raw(int index) const;
  // The statement's columns: their names (aliases where given) and the type their values have.
  int columnCount() const;
  QString columnName(int index) const;
  QMetaType columnType(int index) const;
  int rowsAffected() const { return rowsAffected_; }

 private:
  friend class Connection;
  PreparedStatement* statement_ = nullptr;    // the connection's, marked in use while here
  std::unique_ptr<PreparedStatement> owned_;  // or one prepared for this run only
  bool open_ = false;                         // a SELECT whose rows are still to be fetched
  bool singleton_ = false;                    // one row, already fetched by the execution
  int rowsAffected_ = -1;
};

// One per Qt connection and thread; must go before the Qt connection closes.
class Connection {
 public:
  explicit Connection(QSqlDatabase& db, FixedWidthText fixedWidth = FixedWidthText::Trimmed);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // A writing transaction (concurrency, waiting on locks); statements run in it until it ends.
  // One begun while another is open is independent of it (it commits or rolls back on its own)
  // and takes the statements until it ends.
  void beginWrite();
  void commitWrite();
  void rollbackWrite();

  // Runs `statement` with `values` bound positionally: in the innermost writing transaction
  // when one is open, else a SELECT in the connection's read-only read-committed transaction
  // (it sees what was committed before it ran) and anything else in a writing transaction of
  // its own, committed at once. Throws Error.
  Cursor run(const QString& statement, const QVariantList& values);

 private:
  unsigned& readTransaction();
  unsigned startWriting();
  std::unique_ptr<PreparedStatement> prepare(const QString& statement, unsigned& transaction);

  unsigned database_ = 0;
  FixedWidthText fixedWidth_;
  std::vector<unsigned> writes_;  // the open writing transactions, the innermost last
  unsigned read_ = 0;             // the read-only transaction of every read, 0: not yet begun
  std::unordered_map<QString, std::unique_ptr<PreparedStatement>> prepared_;
};

}  // namespace rqm::db::firebird
