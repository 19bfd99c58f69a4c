#include "host/db/TADOIBQuery.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <optional>
#include <vector>

#include "host/data/Exceptions.h"
#include "host/data/Row.h"
#include "host/db/SqlConnection.h"
#include "host/db/StatementParameters.h"
#include "host/db/dtmDBGeral.h"

struct TADOIBQuery::Impl {
  std::vector<std::unique_ptr<TADOIBField>> fields;
  std::map<QString, std::unique_ptr<TADOIBParam>> params;  // by upper-case name
  // The statement stays prepared between openings while the text and the connection stay.
  std::optional<QSqlQuery> prepared;
  dtmDBGeral* preparedOn = nullptr;
  QString preparedText;
  QStringList positionalNames;

  void dropPrepared() {
    prepared.reset();
    if (preparedOn && preparedOn != owner->database_) preparedOn->detach(owner);
    preparedOn = nullptr;
    preparedText.clear();
    positionalNames.clear();
  }
  QSqlQuery& statement(dtmDBGeral* db, QSqlDatabase& connection, const QString& text);
  void bindParameters();
  void declareColumnsOf(const QSqlRecord& record);
  // The rows of the executed statement; `tooLongParameter` tells that Firebird refused a
  // parameter as longer than its column, which gives no rows.
  RecordPacket fetch(QSqlQuery& query, rqm::db::Dialect dialect, bool& tooLongParameter);

  TADOIBQuery* owner = nullptr;
};

namespace {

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
bool isTextTooLongForColumn(rqm::db::Dialect dialect, const QSqlError& error) {
  if (dialect != rqm::db::Dialect::InterBase) return false;
  const QString text = error.databaseText();
  return error.nativeErrorCode() == u"-802" && text.contains(u"string right truncation") &&
         text.contains(u"expected length");
}

QVariant boundValue(const TADOIBParam* param) {
  if (!param || param->IsNull()) return QVariant(QMetaType::fromType<QString>());
  return QVariant(param->AsString());
}

}  // namespace

TADOIBQuery::TADOIBQuery(QString name, dtmDBGeral* database)
    : Query(name), name_(std::move(name)), database_(database), d_(new Impl) {
  d_->owner = this;
  if (database_) database_->attach(this);
  Query.BeforeInsert = [this](TClientDataSet&) { refuseChange("insert rows into"); };
  Query.BeforeEdit = [this](TClientDataSet&) { refuseChange("change rows of"); };
  Query.BeforeDelete = [this](TClientDataSet&) { refuseChange("delete rows of"); };
}

TADOIBQuery::~TADOIBQuery() {
  d_->dropPrepared();
  if (database_) database_->detach(this);
}

void TADOIBQuery::SetDatabase(dtmDBGeral* database) {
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
  return own && !own->trimmed().isEmpty() ? *own : SQL;
}

QString TADOIBQuery::TextToRun(rqm::db::Dialect dialect) {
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
  if (prepared && preparedOn == db && preparedText == text) return *prepared;
  dropPrepared();
  const rqm::db::PositionalStatement positional = rqm::db::toPositional(text);
  QSqlQuery query(connection);
  query.setForwardOnly(true);
  if (!query.prepare(positional.text)) throw Exception(rqm::db::databaseMessage(query.lastError()));
  prepared.emplace(std::move(query));
  preparedOn = db;
  preparedText = text;
  positionalNames = positional.names;
  db->attach(owner);
  return *prepared;
}

void TADOIBQuery::Impl::bindParameters() {
  for (int i = 0; i < positionalNames.size(); ++i) {
    const auto it = params.find(positionalNames[i]);
    prepared->bindValue(i, boundValue(it == params.end() ? nullptr : it->second.get()));
  }
}

void TADOIBQuery::Impl::declareColumnsOf(const QSqlRecord& record) {
  for (int i = 0; i < record.count(); ++i) {
    const QSqlField column = record.field(i);
    const TFieldType type = fieldTypeOf(column.metaType());
    if (type == TFieldType::ftFloat) {
      owner->AddFloatField(column.name());
    } else if (type == TFieldType::ftString) {
      owner->AddStringField(column.name(), 0);
    } else {
      TField& field = owner->Query.AddField(column.name(), type);
      field.ReadOnly = true;
      fields.push_back(std::make_unique<TADOIBField>(field));
    }
  }
}

RecordPacket TADOIBQuery::Impl::fetch(QSqlQuery& query, rqm::db::Dialect dialect,
                                      bool& tooLongParameter) {
  const QSqlRecord record = query.record();
  if (fields.empty()) declareColumnsOf(record);

  RecordPacket packet;
  std::vector<int> columns;
  for (const auto& field : fields) {
    const int column = record.indexOf(field->FieldName());
    if (column < 0)
      throw Exception(QStringLiteral("%1: the statement gives no column %2.")
                          .arg(owner->name_, field->FieldName()));
    columns.push_back(column);
    packet.fields.append(
        rqm::FieldDef{field->FieldName(), field->DataType(), field->Field().Size()});
  }

  rqm::RowBuilder row(packet.fields);
  while (query.next()) {
    for (int j = 0; j < int(columns.size()); ++j) {
      const QVariant value = query.value(columns[j]);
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

  tooLongParameter = false;
  if (query.lastError().isValid()) {
    if (!isTextTooLongForColumn(dialect, query.lastError()))
      throw Exception(rqm::db::databaseMessage(query.lastError()));
    tooLongParameter = true;
    packet.rows.clear();
  }
  return packet;
}

void TADOIBQuery::Open() {
  if (databaseClosed_)
    throw Exception(QStringLiteral("%1: its database connection was closed.").arg(name_));
  dtmDBGeral* db = database_ ? database_ : dtmDBGeral::Shared();
  if (!db) throw Exception(QStringLiteral("%1: no database connection is open.").arg(name_));
  Close();
  const QString text = TextToRun(db->Dialect());
  if (text.trimmed().isEmpty())
    throw Exception(QStringLiteral("%1: the query has no statement.").arg(name_));

  // Firebird reads in a snapshot transaction; left to the statement it would stay open, and the
  // next opening would still see the data as they were. So each opening reads in its own
  // transaction (unless the caller has one running on this connection), and the statement,
  // which the driver ties to the transaction it first ran in, is prepared afresh each time.
  QSqlDatabase connection = db->Database();
  const bool interBase = db->Dialect() == rqm::db::Dialect::InterBase;
  const bool ownTransaction = interBase && connection.transaction();
  try {
    QSqlQuery& query = d_->statement(db, connection, text);
    d_->bindParameters();
    if (!query.exec()) throw Exception(rqm::db::databaseMessage(query.lastError()));
    bool tooLongParameter = false;
    const RecordPacket packet = d_->fetch(query, db->Dialect(), tooLongParameter);
    query.finish();
    if (tooLongParameter || interBase) d_->dropPrepared();
    if (ownTransaction && !connection.commit())
      throw Exception(rqm::db::databaseMessage(connection.lastError()));
    Query.SetData(packet);
  } catch (...) {
    d_->dropPrepared();  // a failed statement may have lost its cursor or its connection
    if (ownTransaction) connection.rollback();
    Query.Close();
    throw;
  }
}

void TADOIBQuery::Close() {
  if (Query.Active()) Query.Close();
}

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

void TADOIBQuery::connectionClosing(dtmDBGeral* database) {
  Close();
  if (database_ == database) {
    database_ = nullptr;
    databaseClosed_ = true;
  }
  d_->prepared.reset();
  d_->preparedOn = nullptr;
  d_->preparedText.clear();
}

void TADOIBQuery::refuseChange(const char* what) {
  throw EDatabaseError(
      QStringLiteral("%1 is read-only: cannot %2 it.").arg(name_, QLatin1String(what)));
}
