/*
 * Runs a lookup query on the connection it is given, or else on the shared one, and keeps the
 * result as a read-only record set. Opening picks the statement text for the dialect, binds the
 * parameters by upper-case name and reads all rows into a packet, which the record set then takes
 * over. InterBase goes through the Firebird interface, the other dialects through a prepared Qt
 * query. Fields may be declared before the first opening; otherwise they are made from the columns
 * of the first result and stay for later openings. The query attaches itself to the connections it
 * uses and drops its statement when one closes.
 */
#include "host/db/TADOIBQuery.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "host/data/Exceptions.h"
#include "host/data/Row.h"
#include "host/db/FirebirdStatements.h"
#include "host/db/SqlConnection.h"
#include "host/db/StatementParameters.h"
#include "host/db/dtmDBGeral.h"

struct TADOIBQuery::Impl {
  std::vector<std::unique_ptr<TADOIBField>> fields;
  std::map<QString, std::unique_ptr<TADOIBParam>> params;  // by upper-case name
  // The statement stays prepared between openings while the text and the connection stay.
  std::optional<QSqlQuery> prepared;
  // Can differ from the owner's database_, which is null when the query runs on the shared
  // connection.
  dtmDBGeral* preparedOn = nullptr;
  QString preparedText;
  QStringList positionalNames;
  // What the prepared statement's first run told: the declared fields as a packet's and the
  // statement's column of each; kept while the statement and the declarations stay.
  QList<rqm::FieldDef> preparedFields;
  std::vector<int> preparedColumns;
  // The number of declared fields when preparedColumns was filled. A field added later makes the
  // counts differ, and read() then maps the columns again.
  size_t preparedFieldCount = 0;

  // Detaches only from a connection that isn't the owner's own, whose attachment lasts until
  // SetDatabase() or the destructor. The test needs the old database_, so this must run before
  // database_ changes.
  void dropPrepared() {
    prepared.reset();
    if (preparedOn && preparedOn != owner->database_) preparedOn->detach(owner);
    preparedOn = nullptr;
    preparedText.clear();
    positionalNames.clear();
    preparedFields.clear();
    preparedColumns.clear();
  }
  // On Firebird the connection keeps the statements prepared; here only the text's
  // positional form, made once per text.
  QString firebirdText;
  rqm::db::PositionalStatement firebirdStatement;

  QSqlQuery& statement(dtmDBGeral* db, QSqlDatabase& connection, const QString& text);
  void bindParameters();
  void declareColumn(const QString& name, const QMetaType& type);
  // The declared fields as a packet's, each with the statement's column it reads;
  // `columnOf` gives a column by name, -1 when the statement has none.
  RecordPacket packetFields(const std::function<int(const QString&)>& columnOf,
                            std::vector<int>& columns) const;
  RecordPacket read(dtmDBGeral* db, const QString& text);
  RecordPacket readFirebird(dtmDBGeral* db, const QString& text);
  template <typename Rows>
  static void addRows(RecordPacket& packet, const std::vector<int>& columns, Rows& rows);

  TADOIBQuery* owner = nullptr;
};

namespace {

// Integers and floating-point numbers share ftFloat and are read as double, which is exact for
// integers up to 2^53. Types not listed are read as text.
TFieldType fieldTypeOf(const QMetaType& type) {
  switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return TFieldType::ftFloat;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
      return TFieldType::ftDateTime;
    default:
      return TFieldType::ftString;
  }
}

// Firebird refuses a text parameter longer than the column it is compared with, where the other
// databases just find no row; the lookups' answer is then "no row" on every database.
bool isTextTooLongForColumn(const QSqlError& error) {
  const QString text = error.databaseText();
  return text.contains(u"string right truncation") && text.contains(u"expected length");
}

// A parameter that was never asked for and one with an empty value both give a null of text type.
QVariant boundValue(const TADOIBParam* param) {
  if (!param || param->IsNull()) return QVariant(QMetaType::fromType<QString>());
  return QVariant(param->AsString());
}

}  // namespace

TADOIBQuery::TADOIBQuery(QString name, dtmDBGeral* database)
    : Query(name), name_(std::move(name)), database_(database), d_(new Impl) {
  d_->owner = this;
  if (database_) database_->attach(this);
  // The handlers hold `this`, so the query must stay at its address as long as they can be called.
  Query.BeforeInsert = [this](TClientDataSet&) { refuseChange("insert rows into"); };
  Query.BeforeEdit = [this](TClientDataSet&) { refuseChange("change rows of"); };
  Query.BeforeDelete = [this](TClientDataSet&) { refuseChange("delete rows of"); };
}

TADOIBQuery::~TADOIBQuery() {
  // Ends the attachment to a shared connection, if the statement was prepared on one; the next
  // line ends the one to the query's own.
  d_->dropPrepared();
  if (database_) database_->detach(this);
}

void TADOIBQuery::SetDatabase(dtmDBGeral* database) {
  // After the query's connection has closed, database_ is already null. Setting null again must
  // still get past this test to clear databaseClosed_, so that the query may use the shared
  // connection.
  if (database == database_ && !databaseClosed_) return;
  Close();
  d_->dropPrepared();
  if (database_) database_->detach(this);
  database_ = database;
  databaseClosed_ = false;
  if (database_) database_->attach(this);
}

QString TADOIBQuery::TextFor(rqm::db::Dialect dialect) const {
  const QString* own = nullptr;
  switch (dialect) {
    case rqm::db::Dialect::Oracle:
      own = &SQL_ORACLE;
      break;
    case rqm::db::Dialect::MsSql:
      own = &SQL_MSSQL;
      break;
    case rqm::db::Dialect::InterBase:
      own = &SQL_IB;
      break;
    case rqm::db::Dialect::Sqlite:
      // SQLite runs the generic text, which is written in Oracle's dialect; a query without a
      // generic text has its Oracle one.
      return SQL.trimmed().isEmpty() ? SQL_ORACLE : SQL;
  }
  // A blank dialect text falls back to the generic one.
  return own && !own->trimmed().isEmpty() ? *own : SQL;
}

QString TADOIBQuery::TextToRun(rqm::db::Dialect dialect) {
  // SQL_GIVEN replaces the text of any dialect once its parameter has a value. ParamByName()
  // throws when GivenParam occurs in none of the texts, so a misspelt name shows at opening.
  if (!GivenParam.isEmpty() && !SQL_GIVEN.trimmed().isEmpty() && !ParamByName(GivenParam)->IsNull())
    return SQL_GIVEN;
  return TextFor(dialect);
}

TADOIBStringField& TADOIBQuery::AddStringField(const QString& name, int size, const QString& label,
                                               bool visible) {
  TField& field = Query.AddField(name, TFieldType::ftString, size, label);
  field.Visible = visible;
  field.ReadOnly = true;
  d_->fields.push_back(std::make_unique<TADOIBStringField>(field));
  // The reference stays valid when more fields are added, because the vector holds pointers and
  // only those move.
  return static_cast<TADOIBStringField&>(*d_->fields.back());
}

TADOIBFloatField& TADOIBQuery::AddFloatField(const QString& name, const QString& label,
                                             bool visible) {
  TField& field = Query.AddField(name, TFieldType::ftFloat, 0, label);
  field.Visible = visible;
  field.ReadOnly = true;
  d_->fields.push_back(std::make_unique<TADOIBFloatField>(field));
  return static_cast<TADOIBFloatField&>(*d_->fields.back());
}

// Creates the parameter on first request if any of the five texts names it, not just the one that
// will run, so values can be set before the dialect is known. Later calls return the same object,
// in whatever case the name is written.
TADOIBParam* TADOIBQuery::ParamByName(const QString& name) {
  const QString key = name.toUpper();
  if (auto it = d_->params.find(key); it != d_->params.end()) return it->second.get();
  for (const QString* text : {&SQL, &SQL_ORACLE, &SQL_MSSQL, &SQL_IB, &SQL_GIVEN}) {
    if (rqm::db::toPositional(*text).names.contains(key)) {
      auto& param = d_->params[key];
      param = std::make_unique<TADOIBParam>(key);
      return param.get();
    }
  }
  throw Exception(QStringLiteral("%1: parameter %2 not found.").arg(name_, name));
}

QSqlQuery& TADOIBQuery::Impl::statement(dtmDBGeral* db, QSqlDatabase& connection,
                                        const QString& text) {
  // Reuse needs the same connection and exactly the same text; changed parameter values alone
  // don't prepare again.
  if (prepared && preparedOn == db && preparedText == text) return *prepared;
  dropPrepared();
  const rqm::db::PositionalStatement positional = rqm::db::toPositional(text);
  QSqlQuery query(connection);
  // addRows() reads the rows once from first to last, so the driver needn't keep earlier ones for
  // going back.
  query.setForwardOnly(true);
  if (!query.prepare(positional.text)) throw Exception(rqm::db::databaseMessage(query.lastError()));
  // Stored only after a successful prepare, so a failure leaves no statement to be reused.
  prepared.emplace(std::move(query));
  preparedOn = db;
  preparedText = text;
  positionalNames = positional.names;
  // Needed when the statement runs on the shared connection, to which the constructor didn't
  // attach the query. dropPrepared() undoes it in that case.
  db->attach(owner);
  return *prepared;
}

// Binds each position on every run, so no value is left over from the run before. A name that
// occurs twice is bound twice.
void TADOIBQuery::Impl::bindParameters() {
  for (int i = 0; i < positionalNames.size(); ++i) {
    const auto it = params.find(positionalNames[i]);
    prepared->bindValue(i, boundValue(it == params.end() ? nullptr : it->second.get()));
  }
}

void TADOIBQuery::Impl::declareColumn(const QString& name, const QMetaType& type) {
  const TFieldType fieldType = fieldTypeOf(type);
  if (fieldType == TFieldType::ftFloat) {
    owner->AddFloatField(name);
  } else if (fieldType == TFieldType::ftString) {
    owner->AddStringField(name, 0);
  } else {
    // A date column gets the plain base class, so StringField() and FloatField() both refuse it.
    TField& field = owner->Query.AddField(name, fieldType);
    field.ReadOnly = true;
    fields.push_back(std::make_unique<TADOIBField>(field));
  }
}

// Fills `columns` in step with the packet's fields: columns[j] is the statement's column for field
// j. With statement columns A, B, C and declared fields C, A it becomes 2, 0. Columns that no
// field declares are left out.
RecordPacket TADOIBQuery::Impl::packetFields(const std::function<int(const QString&)>& columnOf,
                                             std::vector<int>& columns) const {
  RecordPacket packet;
  columns.clear();
  for (const auto& field : fields) {
    const int column = columnOf(field->FieldName());
    if (column < 0)
      throw Exception(QStringLiteral("%1: the statement gives no column %2.")
                          .arg(owner->name_, field->FieldName()));
    columns.push_back(column);
    packet.fields.append(
        rqm::FieldDef{field->FieldName(), field->DataType(), field->Field().Size()});
  }
  return packet;
}

template <typename Rows>
void TADOIBQuery::Impl::addRows(RecordPacket& packet, const std::vector<int>& columns, Rows& rows) {
  // Works for both the Qt query and the Firebird cursor, as it needs only next() and value(). Each
  // column adds exactly one value to the row, so the values stay in step with packet.fields.
  rqm::RowBuilder row(packet.fields);
  while (rows.next()) {
    for (int j = 0; j < int(columns.size()); ++j) {
      const QVariant value = rows.value(columns[j]);
      // Tested before converting, since a null would otherwise turn into an empty text or 0.
      if (value.isNull()) {
        row.addNull();
        continue;
      }
      switch (packet.fields[j].type) {
        case TFieldType::ftString:
          row.addText(value.toString());
          break;
        case TFieldType::ftFloat:
          row.addNumber(value.toDouble());
          break;
        case TFieldType::ftDateTime:
          row.addDateTime(value.toDateTime());
          break;
      }
    }
    packet.rows.append(row.take());
  }
}

// Through the Qt driver: the statement stays prepared between openings while the text and the
// connection stay.
RecordPacket TADOIBQuery::Impl::read(dtmDBGeral* db, const QString& text) {
  // A local copy, gone when the function ends, since closeConnection() requires that no copies
  // remain.
  QSqlDatabase connection = db->Database();
  try {
    QSqlQuery& query = statement(db, connection, text);
    bindParameters();
    if (!query.exec()) throw Exception(rqm::db::databaseMessage(query.lastError()));
    RecordPacket packet;
    // The column mapping is made on the first run of a prepared statement and used again until the
    // statement is dropped or the number of fields changes.
    if (preparedColumns.empty() || preparedFieldCount != fields.size()) {
      const QSqlRecord record = query.record();
      if (fields.empty()) {
        for (int i = 0; i < record.count(); ++i)
          declareColumn(record.fieldName(i), record.field(i).metaType());
      }
      packet =
          packetFields([&](const QString& name) { return record.indexOf(name); }, preparedColumns);
      preparedFields = packet.fields;
      preparedFieldCount = fields.size();
    } else {
      packet.fields = preparedFields;
    }
    addRows(packet, preparedColumns, query);
    // next() returns false both at the end and on a failed fetch. Without this test a broken read
    // would pass for a complete, shorter result.
    if (query.lastError().isValid()) throw Exception(rqm::db::databaseMessage(query.lastError()));
    // Releases the cursor but keeps the statement prepared for the next opening.
    query.finish();
    return packet;
  } catch (...) {
    dropPrepared();  // a failed statement may have lost its cursor or its connection
    throw;
  }
}

// Through Firebird's client interface on the connection's attachment: the connection keeps the
// statement prepared, and it reads in the connection's read-only read-committed transaction,
// which sees what was committed before it ran, with no transaction to start or end per opening.
RecordPacket TADOIBQuery::Impl::readFirebird(dtmDBGeral* db, const QString& text) {
  if (firebirdText != text) {
    firebirdStatement = rqm::db::toPositional(text);
    firebirdText = text;
  }
  QVariantList values;
  values.reserve(firebirdStatement.names.size());
  // One value for each marker, in the order of the markers.
  for (const QString& name : std::as_const(firebirdStatement.names)) {
    const auto it = params.find(name);
    values.append(boundValue(it == params.end() ? nullptr : it->second.get()));
  }
  std::vector<int> columns;
  try {
    rqm::db::firebird::Cursor rows = db->firebirdStatements().run(firebirdStatement.text, values);
    if (fields.empty()) {
      for (int i = 0; i < rows.columnCount(); ++i)
        declareColumn(rows.columnName(i), rows.columnType(i));
    }
    RecordPacket packet = packetFields(
        [&](const QString& name) {
          for (int i = 0; i < rows.columnCount(); ++i)
            if (rows.columnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
          return -1;
        },
        columns);
    addRows(packet, columns, rows);
    return packet;
  } catch (const rqm::db::firebird::Error& e) {
    // Without declared fields there is nothing to build an empty result from, so even this error
    // is passed on.
    if (!isTextTooLongForColumn(e.error) || fields.empty())
      throw Exception(rqm::db::databaseMessage(e.error));
    // Gives the declared fields and no rows. Column 0 merely satisfies the check in
    // packetFields(), as no row is read through it.
    return packetFields([](const QString&) { return 0; }, columns);
  }
}

void TADOIBQuery::Open() {
  // Stops a query whose own connection has closed from silently running on the shared one;
  // SetDatabase() lifts the block.
  if (databaseClosed_)
    throw Exception(QStringLiteral("%1: its database connection was closed.").arg(name_));
  dtmDBGeral* db = database_ ? database_ : dtmDBGeral::Shared();
  if (!db) throw Exception(QStringLiteral("%1: no database connection is open.").arg(name_));
  // The old rows go before the new text is chosen, so a failure from here on leaves the query
  // closed rather than showing an earlier result.
  Close();
  const QString text = TextToRun(db->Dialect());
  if (text.trimmed().isEmpty())
    throw Exception(QStringLiteral("%1: the query has no statement.").arg(name_));
  try {
    Query.SetData(db->Dialect() == rqm::db::Dialect::InterBase ? d_->readFirebird(db, text)
                                                               : d_->read(db, text));
  } catch (...) {
    Query.Close();
    throw;
  }
}

void TADOIBQuery::Close() {
  if (Query.Active()) Query.Close();
}

// Ignores case and returns null for an unknown name, where FieldByName() throws.
TADOIBField* TADOIBQuery::FindField(const QString& name) const {
  for (const auto& field : d_->fields)
    if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) return field.get();
  return nullptr;
}

TADOIBField* TADOIBQuery::FieldByName(const QString& name) const {
  if (TADOIBField* field = FindField(name)) return field;
  throw EDatabaseError(QStringLiteral("%1: field %2 not found.").arg(name_, name));
}

TADOIBStringField& TADOIBQuery::StringField(const QString& name) const {
  auto* field = dynamic_cast<TADOIBStringField*>(FieldByName(name));
  if (!field) throw EDatabaseError(QStringLiteral("%1: field %2 is not a text.").arg(name_, name));
  return *field;
}

TADOIBFloatField& TADOIBQuery::FloatField(const QString& name) const {
  auto* field = dynamic_cast<TADOIBFloatField*>(FieldByName(name));
  if (!field)
    throw EDatabaseError(QStringLiteral("%1: field %2 is not a number.").arg(name_, name));
  return *field;
}

// Forgets the connection without detaching from it. With both pointers null, neither
// dropPrepared() nor the destructor calls it later. The remaining lists of the old statement are
// cleared when statement() prepares the next one.
void TADOIBQuery::connectionClosing(dtmDBGeral* database) {
  Close();
  if (database_ == database) {
    database_ = nullptr;
    // Set only for the query's own connection; one that used the shared connection may open again
    // on the next.
    databaseClosed_ = true;
  }
  d_->prepared.reset();
  d_->preparedOn = nullptr;
  d_->preparedText.clear();
}

// `what` is a verb phrase that "it" can follow: "insert rows into" gives "cannot insert rows into
// it".
void TADOIBQuery::refuseChange(const char* what) {
  throw EDatabaseError(
      QStringLiteral("%1 is read-only: cannot %2 it.").arg(name_, QLatin1String(what)));
}
