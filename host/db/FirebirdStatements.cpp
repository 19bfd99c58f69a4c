/*
 * Runs SQL through the Firebird client library on an attachment that Qt opened. Connection::run
 * takes a kept prepared statement or prepares one, binds the values, picks the transaction,
 * executes and hands back a Cursor. The cursor marks its statement as in use, and its reads decode
 * the buffers that the last fetch or execution filled. Its destructor releases the statement for
 * the next run of the same text. Cursors therefore have to go before the Connection, and the
 * Connection before the Qt connection. Failures reported by the checked client calls are thrown as
 * Error.
 */
#include "host/db/FirebirdStatements.h"

#include <ibase.h>

#include <QDateTime>
#include <QSqlDriver>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace rqm::db::firebird {

// The header declares the handles as plain unsigned, and their addresses go straight to the client
// calls here. A client library with another handle type must fail to build instead of writing
// through a pointer of the wrong size.
static_assert(std::is_same_v<isc_tr_handle, unsigned> && std::is_same_v<isc_db_handle, unsigned>,
              "the header keeps handles as unsigned");

namespace {

// Statements built for one filter's list sizes would pile up.
constexpr size_t kMaxPrepared = 200;

// The character sets whose characters take more than one byte.
constexpr int kUnicodeFss = 3;
constexpr int kUtf8 = 4;

// Firebird counts days from 17 November 1858 and time in ten-thousandths of a second.
constexpr qint64 kJulianDayOfFirebirdZero = 2400001;
constexpr qint64 kTimeUnitsPerMs = 10;

// fb_interpret moves the cursor through the status vector and returns 0 after the last message, so
// the loop joins the whole chain with blanks. The number in status[1] becomes the native error
// code.
QSqlError errorOf(const ISC_STATUS* status, const QString& doing) {
  QString text;
  char line[512];
  const ISC_STATUS* cursor = status;
  while (fb_interpret(line, sizeof line, &cursor) > 0) {
    if (!text.isEmpty()) text += u' ';
    text += QString::fromUtf8(line);
  }
  // The Qt driver's form: the server's text, then what was being done.
  return QSqlError(doing, text, QSqlError::StatementError, QString::number(status[1]));
}

// A status vector reports an error when it starts with 1 and a nonzero code follows. A warning
// leaves that code at 0 and passes.
void check(const ISC_STATUS* status, const char* doing) {
  if (status[0] == 1 && status[1]) throw Error{errorOf(status, QString::fromLatin1(doing))};
}

// A descriptor area of `count` columns or parameters, as the client interface lays it out.
struct Area {
  // The structure has a variable length, with one XSQLVAR per column at its end, so it lives in
  // raw bytes and is viewed through a cast. A resize may move it: fetch sqlda() again afterwards.
  std::vector<char> bytes;
  XSQLDA* sqlda() { return reinterpret_cast<XSQLDA*>(bytes.data()); }

  // Wipes the previous description, so read what you need from it first. A count of 0 still gets
  // one slot, because the structure is described with sqln of at least 1.
  void resize(short count) {
    bytes.assign(XSQLDA_LENGTH(std::max<short>(count, 1)), 0);
    sqlda()->version = SQLDA_VERSION1;
    sqlda()->sqln = std::max<short>(count, 1);
  }
};

// 1 January 2000 is Julian day 2451545 and is sent as day 51544; 01:02:03.004 is 3723004 ms and is
// sent as 37230040.
ISC_TIMESTAMP encodeTimestamp(const QDateTime& dt) {
  ISC_TIMESTAMP ts;
  ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - kJulianDayOfFirebirdZero);
  ts.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay() * kTimeUnitsPerMs);
  return ts;
}

// A value of the client library's layout from a column buffer, which need not be aligned.
template <typename T>
T load(const char* data) {
  // Copying the bytes avoids reading through a misaligned pointer, as with the number after a
  // two-byte length.
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

QDate decodeDate(ISC_DATE date) {
  return QDate::fromJulianDay(qint64(date) + kJulianDayOfFirebirdZero);
}

// The division drops what is finer than a millisecond: 37230049 units give 3723004 ms.
QTime decodeTime(ISC_TIME time) {
  return QTime::fromMSecsSinceStartOfDay(int(time / kTimeUnitsPerMs));
}

}  // namespace

// A statement prepared on the connection, with the buffers its parameters and columns use.
struct PreparedStatement {
  // Stays 0 until the statement is allocated, which tells the destructor that there is nothing to
  // drop.
  isc_stmt_handle handle = 0;
  int type = 0;  // isc_info_sql_stmt_*
  // The descriptors hold raw pointers into the data and null vectors below, which is why the
  // struct can't be copied.
  Area in, out;
  std::vector<std::vector<char>> columnData;
  std::vector<short> columnNull;
  std::vector<std::vector<char>> parameterData;
  std::vector<short> parameterNull;
  // Set while a cursor reads from this statement. A second run would overwrite its buffers and its
  // open cursor, so run() prepares another statement instead.
  bool inUse = false;
  FixedWidthText fixedWidth = FixedWidthText::Trimmed;

  PreparedStatement() = default;
  PreparedStatement(const PreparedStatement&) = delete;
  PreparedStatement& operator=(const PreparedStatement&) = delete;
  ~PreparedStatement() {
    if (!handle) return;
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &handle, DSQL_drop);
  }

  // Decides in run() whether rows are fetched through an open cursor and whether a run outside a
  // writing transaction may use the read-only one.
  bool isSelect() const {
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
  }

  // DSQL_close ends the open cursor but keeps the statement prepared for another run, while the
  // destructor's DSQL_drop frees it. The result is ignored, so callers keep their own status
  // vector intact.
  void closeCursor() {
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &handle, DSQL_close);
  }

  // Points every column at a buffer of its own.
  void bindColumns() {
    // Both vectors get their final size before the loop takes addresses; growing them later would
    // leave sqldata and sqlind dangling.
    XSQLDA* da = out.sqlda();
    columnData.resize(size_t(da->sqld));
    columnNull.assign(size_t(da->sqld), 0);
    for (short i = 0; i < da->sqld; ++i) {
      XSQLVAR& var = da->sqlvar[i];
      const bool varying = (var.sqltype & ~1) == SQL_VARYING;
      // sqllen counts the text bytes alone, and a varying text is preceded by its two-byte length:
      // a VARCHAR of 20 bytes needs a buffer of 22.
      columnData[size_t(i)].assign(size_t(var.sqllen) + (varying ? sizeof(short) : 0), 0);
      var.sqldata = columnData[size_t(i)].data();
      var.sqlind = &columnNull[size_t(i)];
      // The lowest bit of sqltype means nullable. Readers mask it off with & ~1 before comparing
      // types.
      var.sqltype |= 1;  // every column may come back null
    }
  }

  // Binds `values` in order; each is sent in its own type and the server converts it to the
  // parameter's.
  void bindParameters(const QVariantList& values) {
    XSQLDA* da = in.sqlda();
    // Checked before the loop, which indexes the values by the statement's own parameter count.
    if (values.size() != da->sqld)
      throw Error{QSqlError(QStringLiteral("Unable to bind parameters"),
                            QStringLiteral("the statement takes %1 values, %2 were given")
                                .arg(da->sqld)
                                .arg(values.size()),
                            QSqlError::StatementError)};
    parameterData.resize(size_t(da->sqld));
    parameterNull.assign(size_t(da->sqld), 0);
    for (short i = 0; i < da->sqld; ++i) {
      XSQLVAR& var = da->sqlvar[i];
      const QVariant& value = values[i];
      std::vector<char>& data = parameterData[size_t(i)];
      var.sqlind = &parameterNull[size_t(i)];
      // Replaces the described type with that of the value. The bytes are copied because they
      // belong to the caller's locals, and sqldata is set after the copy because assign may move
      // the buffer. The scale must be cleared: an integer 5 sent with the scale -2 of a
      // NUMERIC(9,2) parameter would mean 0.05.
      const auto put = [&](short type, const void* bytes, size_t size) {
        var.sqltype = short(type | 1);
        var.sqlscale = 0;
        var.sqllen = short(size);
        data.assign(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
        var.sqldata = data.data();
      };
      // A null keeps the type the descriptor has at this point and is told by the indicator -1.
      // The buffer is still given, with room for a length prefix.
      if (!value.isValid() || value.isNull()) {
        parameterNull[size_t(i)] = -1;
        var.sqltype |= 1;
        data.assign(size_t(var.sqllen) + sizeof(short), 0);
        var.sqldata = data.data();
        continue;
      }
      switch (value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float: {
          const double number = value.toDouble();
          put(SQL_DOUBLE, &number, sizeof number);
          break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
          const ISC_INT64 number = value.toLongLong();
          put(SQL_INT64, &number, sizeof number);
          break;
        }
        case QMetaType::Bool: {
          const FB_BOOLEAN truth = value.toBool() ? FB_TRUE : FB_FALSE;
          put(SQL_BOOLEAN, &truth, sizeof truth);
          break;
        }
        case QMetaType::QDateTime: {
          const ISC_TIMESTAMP ts = encodeTimestamp(value.toDateTime());
          put(SQL_TIMESTAMP, &ts, sizeof ts);
          break;
        }
        case QMetaType::QDate: {
          const ISC_DATE date = ISC_DATE(value.toDate().toJulianDay() - kJulianDayOfFirebirdZero);
          put(SQL_TYPE_DATE, &date, sizeof date);
          break;
        }
        // Texts, and the types without a case above, go as UTF-8 text that the server converts.
        default: {
          const QByteArray text = value.toString().toUtf8();
          // The length prefix adds two bytes, so 32765 bytes of text make 32767, the largest value
          // that the short in put() can hold.
          if (text.size() > 32765)
            throw Error{QSqlError(QStringLiteral("Unable to bind parameters"),
                                  QStringLiteral("a text parameter is longer than 32765 bytes"),
                                  QSqlError::StatementError)};
          std::vector<char> varying(sizeof(short) + size_t(text.size()));
          const short length = short(text.size());
          std::memcpy(varying.data(), &length, sizeof length);
          std::memcpy(varying.data() + sizeof length, text.constData(), size_t(text.size()));
          put(SQL_VARYING, varying.data(), varying.size());
          // put() stored the size with the prefix, but sqllen of a varying text counts the text
          // alone: "abc" takes 5 bytes and has sqllen 3.
          var.sqllen = length;
          break;
        }
      }
    }
  }

  // Converts the current row's value from its buffer. A null and an index out of range both give
  // an invalid QVariant; a type without a case throws.
  QVariant column(int index) const {
    const XSQLDA* da = const_cast<Area&>(out).sqlda();
    if (index < 0 || index >= da->sqld) return {};
    const XSQLVAR& var = da->sqlvar[index];
    if (*var.sqlind == -1) return {};
    const char* data = var.sqldata;
    // Exact numerics arrive as integers with a negative power of ten: 12345 with scale -2 becomes
    // the double 123.45. With scale 0 the integer type is kept, matching columnType().
    const auto scaled = [&](auto integer) -> QVariant {
      if (var.sqlscale == 0) return QVariant::fromValue(integer);
      return double(integer) * std::pow(10.0, var.sqlscale);
    };
    switch (var.sqltype & ~1) {
      case SQL_VARYING: {
        const auto length = load<short>(data);
        return QString::fromUtf8(data + sizeof length, length);
      }
      case SQL_TEXT: {
        // Fixed width, padded with blanks up to the bytes its characters may take.
        qsizetype length = var.sqllen;
        // Blanks are stripped before decoding in both modes, because the padding fills bytes, not
        // characters.
        while (length > 0 && data[length - 1] == ' ')
          --length;
        QString text = QString::fromUtf8(data, length);
        if (fixedWidth == FixedWidthText::Padded) {
          // The low byte of sqlsubtype is the character set. A CHAR(5) in UTF-8 has sqllen 20, so
          // "ab" is padded to 20 / 4 = 5 characters; padding to sqllen would give 20.
          const int bytesPerCharacter = (var.sqlsubtype & 0xff) == kUtf8         ? 4
                                        : (var.sqlsubtype & 0xff) == kUnicodeFss ? 3
                                                                                 : 1;
          const qsizetype width = var.sqllen / bytesPerCharacter;
          if (text.size() < width) text.append(QString(width - text.size(), u' '));
        }
        return text;
      }
      case SQL_SHORT:
        return scaled(int(load<short>(data)));
      case SQL_LONG:
        return scaled(int(load<ISC_LONG>(data)));
      case SQL_INT64:
        return scaled(qlonglong(load<ISC_INT64>(data)));
      case SQL_DOUBLE:
      case SQL_D_FLOAT:
        return load<double>(data);
      case SQL_FLOAT:
        return double(load<float>(data));
      case SQL_TIMESTAMP: {
        const auto value = load<ISC_TIMESTAMP>(data);
        return QDateTime(decodeDate(value.timestamp_date), decodeTime(value.timestamp_time));
      }
      case SQL_TYPE_DATE:
        return decodeDate(load<ISC_DATE>(data));
      case SQL_TYPE_TIME:
        return decodeTime(load<ISC_TIME>(data));
      case SQL_BOOLEAN:
        return *reinterpret_cast<const FB_BOOLEAN*>(data) != FB_FALSE;
      default:
        throw Error{QSqlError(QStringLiteral("Unable to read a column"),
                              QStringLiteral("column %1 has a type this server does not read (%2)")
                                  .arg(index + 1)
                                  .arg(var.sqltype & ~1),
                              QSqlError::StatementError)};
    }
  }

  // Reads a column without building a QVariant or QString. The text pointer leads into the
  // column's buffer, so it holds until the next fetch or the next run of the statement. A null and
  // an index out of range both give Kind::Null.
  RawColumn raw(int index) const {
    const XSQLDA* da = const_cast<Area&>(out).sqlda();
    RawColumn column;
    if (index < 0 || index >= da->sqld) return column;
    const XSQLVAR& var = da->sqlvar[index];
    if (*var.sqlind == -1) return column;
    const char* data = var.sqldata;
    switch (var.sqltype & ~1) {
      case SQL_VARYING:
        column.kind = RawColumn::Kind::Text;
        column.size = load<short>(data);
        column.text = data + sizeof(short);
        return column;
      case SQL_TEXT:
        // Padding would need a new string, so this mode reports Other and the reader goes through
        // column().
        if (fixedWidth == FixedWidthText::Padded) break;
        column.kind = RawColumn::Kind::Text;
        column.size = var.sqllen;
        while (column.size > 0 && data[column.size - 1] == ' ')
          --column.size;
        column.text = data;
        return column;
      case SQL_DOUBLE:
      case SQL_D_FLOAT:
        column.kind = RawColumn::Kind::Number;
        column.number = load<double>(data);
        return column;
      case SQL_TIMESTAMP: {
        const auto value = load<ISC_TIMESTAMP>(data);
        column.kind = RawColumn::Kind::Stamp;
        // One second past midnight on 1 January 2000 is day 51544 and 10000 units: 2451545 *
        // 86400000 + 1000 = 211813488001000.
        column.stamp = (qint64(value.timestamp_date) + kJulianDayOfFirebirdZero) * 86'400'000 +
                       qint64(value.timestamp_time / kTimeUnitsPerMs);
        return column;
      }
      default:
        break;
    }
    column.kind = RawColumn::Kind::Other;
    return column;
  }

  // The rows the statement just run inserted, changed or deleted.
  int rowsAffected() {
    // The reply is an item byte and a two-byte length, then one group per counter: item byte,
    // two-byte length, value. Starting at buffer + 3 skips the outer header. Counters other than
    // insert, update and delete, such as rows selected, are stepped over. A failed request gives
    // -1, not 0.
    char items[] = {isc_info_sql_records};
    char buffer[64];
    ISC_STATUS_ARRAY status;
    if (isc_dsql_sql_info(status, &handle, sizeof items, items, sizeof buffer, buffer) ||
        buffer[0] != isc_info_sql_records)
      return -1;
    int count = 0;
    const char* p = buffer + 3;
    while (*p != isc_info_end && p < buffer + sizeof buffer) {
      const char item = *p++;
      const short length = short(isc_vax_integer(p, 2));
      p += 2;
      const int value = int(isc_vax_integer(p, length));
      p += length;
      if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
          item == isc_info_req_delete_count)
        count += value;
    }
    return count;
  }
};

Cursor::Cursor(Cursor&& other) noexcept
    : statement_(other.statement_),
      owned_(std::move(other.owned_)),
      open_(other.open_),
      singleton_(other.singleton_),
      rowsAffected_(other.rowsAffected_) {
  // With its pointer cleared, the source's destructor neither closes the cursor nor marks the
  // statement free while the new owner reads it.
  other.statement_ = nullptr;
  other.open_ = false;
}

// Runs before owned_ is destroyed, so the statement still exists here in both cases. A kept
// statement goes back to the connection for reuse; an owned one is dropped right after.
Cursor::~Cursor() {
  if (!statement_) return;
  if (open_) statement_->closeCursor();
  statement_->inUse = false;
}

// Moves to the next row, and must be called before the first one is read. A singleton's row is
// already in the buffers, so the first call just reports it and the second finds no open cursor
// and returns false.
bool Cursor::next() {
  if (singleton_) {
    singleton_ = false;
    return true;
  }
  if (!open_) return false;
  ISC_STATUS_ARRAY status;
  const ISC_STATUS fetched =
      isc_dsql_fetch(status, &statement_->handle, SQL_DIALECT_V6, statement_->out.sqlda());
  if (fetched == 0) return true;
  // Cleared first, so that neither a later call nor the destructor uses the cursor again after the
  // end or an error.
  open_ = false;
  statement_->closeCursor();
  // 100 is the client library's code for no more rows. The status still describes the fetch, since
  // closeCursor() uses a vector of its own.
  if (fetched != 100) check(status, "Could not fetch next item");
  return false;
}

QVariant Cursor::value(int index) const {
  return statement_ ? statement_->column(index) : QVariant();
}

RawColumn Cursor::raw(int index) const {
  return statement_ ? statement_->raw(index) : RawColumn{};
}

int Cursor::columnCount() const {
  return statement_ ? statement_->out.sqlda()->sqld : 0;
}

// An empty cursor counts 0 columns, so the range check also protects the access to statement_
// below.
QString Cursor::columnName(int index) const {
  if (index < 0 || index >= columnCount()) return {};
  const XSQLVAR& var = statement_->out.sqlda()->sqlvar[index];
  return QString::fromUtf8(var.aliasname, var.aliasname_length);
}

// Must stay in step with PreparedStatement::column(): a scaled integer is a double there, and a
// short is widened to int.
QMetaType Cursor::columnType(int index) const {
  if (index < 0 || index >= columnCount()) return {};
  const XSQLVAR& var = statement_->out.sqlda()->sqlvar[index];
  switch (var.sqltype & ~1) {
    case SQL_SHORT:
    case SQL_LONG:
      return var.sqlscale ? QMetaType::fromType<double>() : QMetaType::fromType<int>();
    case SQL_INT64:
      return var.sqlscale ? QMetaType::fromType<double>() : QMetaType::fromType<qlonglong>();
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_FLOAT:
      return QMetaType::fromType<double>();
    case SQL_TIMESTAMP:
      return QMetaType::fromType<QDateTime>();
    case SQL_TYPE_DATE:
      return QMetaType::fromType<QDate>();
    case SQL_TYPE_TIME:
      return QMetaType::fromType<QTime>();
    case SQL_BOOLEAN:
      return QMetaType::fromType<bool>();
    default:
      return QMetaType::fromType<QString>();
  }
}

// Copies the handle out of the driver's QVariant by its bytes, after checking that the size fits.
// The attachment stays the Qt driver's, so the destructor here never detaches it.
Connection::Connection(QSqlDatabase& db, FixedWidthText fixedWidth) : fixedWidth_(fixedWidth) {
  const QVariant handle = db.driver()->handle();
  if (handle.metaType().sizeOf() != int(sizeof(isc_db_handle)) || !handle.constData())
    throw Error{QSqlError(QStringLiteral("Unable to use the connection"),
                          QStringLiteral("the Firebird driver gave no attachment handle"),
                          QSqlError::ConnectionError)};
  std::memcpy(&database_, handle.constData(), sizeof database_);
}

Connection::~Connection() {
  // Statements are dropped while the attachment is still open. Cursors must be gone by now, as
  // their destructors write to their statements.
  prepared_.clear();
  ISC_STATUS_ARRAY status;
  if (read_) isc_commit_transaction(status, &read_);
  while (!writes_.empty())
    rollbackWrite();
}

// Returns a bare transaction handle; the caller must commit it or roll it back.
unsigned Connection::startWriting() {
  // What the Qt driver starts: concurrency, waiting on locks.
  static char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
  unsigned transaction = 0;
  ISC_STATUS_ARRAY status;
  isc_start_transaction(status, &transaction, 1, &database_, short(sizeof tpb), tpb);
  check(status, "Could not start transaction");
  return transaction;
}

void Connection::beginWrite() {
  writes_.push_back(startWriting());
}

// Needs an open writing transaction. When the commit fails, the exception leaves before
// pop_back(), so the transaction stays innermost and rollbackWrite() can still end it.
void Connection::commitWrite() {
  ISC_STATUS_ARRAY status;
  isc_commit_transaction(status, &writes_.back());
  check(status, "Unable to commit transaction");
  writes_.pop_back();
}

// Does nothing without an open transaction. The entry is removed whatever the server answers,
// which also lets the destructor's loop end.
void Connection::rollbackWrite() {
  if (writes_.empty()) return;
  ISC_STATUS_ARRAY status;
  isc_rollback_transaction(status, &writes_.back());
  writes_.pop_back();
}

// Begins the shared transaction at the first call. Returns a reference because the client calls
// take the handle's address.
unsigned& Connection::readTransaction() {
  if (!read_) {
    // Read committed: every statement sees what was committed before it ran, as statements
    // outside a transaction always did. Read-only, so Firebird counts it as committed from its
    // start: kept for the connection's life, it holds back neither the oldest active
    // transaction nor garbage collection, and the calls save its start and commit.
    static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                         isc_tpb_rec_version, isc_tpb_nowait};
    ISC_STATUS_ARRAY status;
    isc_start_transaction(status, &read_, 1, &database_, short(sizeof tpb), tpb);
    check(status, "Could not start transaction");
  }
  return read_;
}

// The transaction given serves the preparation alone; run() may execute the statement in another
// one. If a step throws, the unique_ptr drops the allocated statement.
std::unique_ptr<PreparedStatement> Connection::prepare(const QString& statement,
                                                       unsigned& transaction) {
  auto prepared = std::make_unique<PreparedStatement>();
  prepared->fixedWidth = fixedWidth_;
  ISC_STATUS_ARRAY status;
  isc_dsql_allocate_statement(status, &database_, &prepared->handle);
  check(status, "Could not allocate statement");
  prepared->out.resize(1);
  const QByteArray text = statement.toUtf8();
  isc_dsql_prepare(status, &transaction, &prepared->handle, 0, text.constData(), SQL_DIALECT_V6,
                   prepared->out.sqlda());
  check(status, "Could not prepare statement");
  // The first attempt has room for one column. For a SELECT of 12, sqld comes back as 12 against
  // sqln 1, so the area is enlarged and described again. The count is copied first, because
  // resize() clears it.
  if (prepared->out.sqlda()->sqld > prepared->out.sqlda()->sqln) {
    const short columns = prepared->out.sqlda()->sqld;
    prepared->out.resize(columns);
    isc_dsql_describe(status, &prepared->handle, SQL_DIALECT_V6, prepared->out.sqlda());
    check(status, "Could not describe statement");
  }
  // Has to follow the last describe, which sets the lengths that the buffers are sized by.
  // Parameters get their buffers at each run, in bindParameters().
  prepared->bindColumns();
  prepared->in.resize(1);
  isc_dsql_describe_bind(status, &prepared->handle, SQL_DIALECT_V6, prepared->in.sqlda());
  check(status, "Could not describe parameters");
  if (prepared->in.sqlda()->sqld > prepared->in.sqlda()->sqln) {
    const short parameters = prepared->in.sqlda()->sqld;
    prepared->in.resize(parameters);
    isc_dsql_describe_bind(status, &prepared->handle, SQL_DIALECT_V6, prepared->in.sqlda());
    check(status, "Could not describe parameters");
  }
  char items[] = {isc_info_sql_stmt_type};
  char buffer[16];
  isc_dsql_sql_info(status, &prepared->handle, sizeof items, items, sizeof buffer, buffer);
  check(status, "Could not get statement info");
  // The answer is the item byte, a two-byte length and a number of that length.
  if (buffer[0] == isc_info_sql_stmt_type)
    prepared->type = int(isc_vax_integer(buffer + 3, short(isc_vax_integer(buffer + 1, 2))));
  return prepared;
}

// The text is the cache key, so values belong in parameters: literals written into the text would
// prepare a new statement for each different value.
Cursor Connection::run(const QString& statement, const QVariantList& values) {
  Cursor cursor;
  // Outside a writing transaction the statement is prepared in the read-only one: preparing
  // only reads the catalogue.
  unsigned* write = writes_.empty() ? nullptr : &writes_.back();
  unsigned& preparing = write ? *write : readTransaction();
  // A new text arriving at a full cache drops the idle statements together. Those with a live
  // cursor stay, so the map can grow past the limit. This comes before the lookup below, whose
  // reference must stay valid.
  if (prepared_.size() >= kMaxPrepared && !prepared_.count(statement))
    std::erase_if(prepared_, [](const auto& entry) { return !entry.second->inUse; });
  std::unique_ptr<PreparedStatement>& kept = prepared_[statement];
  // Three cases: an idle kept statement is reused, a new text is prepared and kept, and a text
  // whose statement is busy gets a second one that the cursor owns. The last happens when a loop
  // over a SELECT runs the same SELECT inside.
  if (kept && !kept->inUse) {
    cursor.statement_ = kept.get();
  } else {
    std::unique_ptr<PreparedStatement> fresh = prepare(statement, preparing);
    if (!kept) {
      kept = std::move(fresh);
      cursor.statement_ = kept.get();
    } else {
      cursor.owned_ = std::move(fresh);
      cursor.statement_ = cursor.owned_.get();
    }
  }
  PreparedStatement& prepared = *cursor.statement_;
  // Marked before anything can fail: if binding or execution throws, the local cursor's destructor
  // marks the statement free again.
  prepared.inUse = true;
  prepared.bindParameters(values);

  // Binding comes before startWriting(), so wrong values leave no transaction behind.
  const bool ownTransaction = !write && !prepared.isSelect();
  unsigned own = ownTransaction ? startWriting() : 0;
  ISC_STATUS_ARRAY status;
  unsigned& running = ownTransaction ? own : (write ? *write : readTransaction());
  // A statement that isn't a SELECT but returns columns, such as INSERT ... RETURNING, gives its
  // single row during execution. isc_dsql_execute2 writes it into the column buffers, and there is
  // nothing to fetch later.
  const bool singleton = !prepared.isSelect() && prepared.out.sqlda()->sqld > 0;
  if (singleton)
    isc_dsql_execute2(status, &running, &prepared.handle, SQL_DIALECT_V6,
                      prepared.in.sqlda()->sqld ? prepared.in.sqlda() : nullptr,
                      prepared.out.sqlda());
  else
    isc_dsql_execute(status, &running, &prepared.handle, SQL_DIALECT_V6,
                     prepared.in.sqlda()->sqld ? prepared.in.sqlda() : nullptr);
  if (status[0] == 1 && status[1]) {
    // The error is built before the rollback, which reuses the same status vector.
    const QSqlError error = errorOf(status, QStringLiteral("Unable to execute query"));
    if (ownTransaction) isc_rollback_transaction(status, &own);
    throw Error{error};
  }
  cursor.open_ = prepared.isSelect();
  cursor.singleton_ = singleton;
  if (!prepared.isSelect()) cursor.rowsAffected_ = prepared.rowsAffected();
  if (ownTransaction) {
    // A singleton's row stays readable after this commit because it is already in the statement's
    // buffers. A SELECT never gets here, since its rows are still to be fetched in its
    // transaction.
    isc_commit_transaction(status, &own);
    if (status[0] == 1 && status[1]) {
      const QSqlError error = errorOf(status, QStringLiteral("Unable to commit transaction"));
      // A failed commit leaves the transaction open, so it is rolled back before the error is
      // thrown.
      isc_rollback_transaction(status, &own);
      throw Error{error};
    }
  }
  return cursor;
}

}  // namespace rqm::db::firebird
