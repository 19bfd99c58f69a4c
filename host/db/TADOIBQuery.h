// The read-only lookup query of the host database, with a statement text per dialect.
#pragma once

#include <QString>
#include <memory>

#include "host/data/TClientDataSet.h"
#include "host/db/DatabaseUrl.h"
#include "host/db/TADOIBField.h"
#include "host/db/TADOIBParam.h"

class dtmDBGeral;

// Runs the text of the connection's dialect (SQL_ORACLE, SQL_MSSQL, SQL_IB), else the generic
// text SQL; SQLite runs the generic text (Oracle's where there is none), with NVL and TO_NUMBER
// registered on the connection. Its rows land in the read-only record set Query,
// which search dialogs show through a TDataSource: the declared columns in order, the hidden
// ones fetched but not shown. Every Open runs the statement again with the current parameters;
// the statement stays prepared on its connection while the text stays. On Firebird it runs
// through the client interface in the connection's one read-only read-committed transaction:
// it sees what was committed before it ran (a transaction opened through the Qt connection is
// not its own).
class TADOIBQuery {
 public:
  // `database` null: the host's shared instance (dtmDBGeral::Shared()) at the time of Open.
  explicit TADOIBQuery(QString name = {}, dtmDBGeral* database = nullptr);
  ~TADOIBQuery();
  TADOIBQuery(const TADOIBQuery&) = delete;
  TADOIBQuery& operator=(const TADOIBQuery&) = delete;

  QString Name() const { return name_; }
  dtmDBGeral* Database() const { return database_; }
  void SetDatabase(dtmDBGeral* database);

  QString SQL;  // generic text, in Oracle's dialect
  QString SQL_ORACLE;
  QString SQL_MSSQL;
  QString SQL_IB;
  // The text that runs on `dialect`.
  QString TextFor(rqm::db::Dialect dialect) const;

  // "column = NVL(:P, column)", which lets an empty parameter stand for any value, keeps every
  // database from finding the rows by the column's index. A query that names such a parameter
  // here runs SQL_GIVEN instead whenever the parameter is given (not empty): the same rows on
  // every dialect, found through the index.
  QString GivenParam;
  QString SQL_GIVEN;
  // The text that runs on `dialect` with the parameters as they stand.
  QString TextToRun(rqm::db::Dialect dialect);

  // Declared result columns, in display order. `size` is the width in characters.
  TADOIBStringField& AddStringField(const QString& name, int size, const QString& label = {},
                                    bool visible = true);
  TADOIBFloatField& AddFloatField(const QString& name, const QString& label = {},
                                  bool visible = true);

  // The parameter of that name in any of the texts (letter case ignored); throws Exception
  // when no text has it.
  TADOIBParam* ParamByName(const QString& name);

  // Runs the statement and fetches every row; the first becomes current. A database error
  // reaches the caller as an Exception with the database's message and leaves the query closed.
  void Open();
  void Close();
  bool Active() const { return Query.Active(); }
  bool IsEmpty() const { return !Query.Active() || Query.IsEmpty(); }
  bool GetEOF() const { return !Query.Active() || Query.Eof(); }
  void Next() { Query.Next(); }
  int RecordCount() const { return Query.Active() ? Query.RecordCount() : 0; }

  // Columns by name (letter case ignored); FieldByName throws EDatabaseError when missing, and
  // the typed forms also when the column has another type.
  TADOIBField* FindField(const QString& name) const;
  TADOIBField* FieldByName(const QString& name) const;
  TADOIBStringField& StringField(const QString& name) const;
  TADOIBFloatField& FloatField(const QString& name) const;

  // The rows; read-only: inserting, editing and deleting are refused.
  TClientDataSet Query;

 private:
  friend class dtmDBGeral;
  void connectionClosing(dtmDBGeral* database);
  void refuseChange(const char* what);

  struct Impl;
  QString name_;
  dtmDBGeral* database_ = nullptr;
  bool databaseClosed_ = false;  // the connection given to it is gone
  std::unique_ptr<Impl> d_;
};
