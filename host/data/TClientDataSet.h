// The in-memory record set with a change log, as the screen uses it.
#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "host/data/Exceptions.h"
#include "host/data/FieldTypes.h"
#include "host/data/RecordPacket.h"
#include "host/data/TDataLink.h"
#include "host/data/TField.h"

class TClientDataSet {
 public:
  using Event = std::function<void(TClientDataSet&)>;

  explicit TClientDataSet(QString name = {});
  ~TClientDataSet();
  TClientDataSet(const TClientDataSet&) = delete;
  TClientDataSet& operator=(const TClientDataSet&) = delete;

  QString Name() const { return name_; }

  // Declaration, before the set is opened.
  TField& AddField(const QString& name, TFieldType type, int size = 0, const QString& label = {});
  QList<TField*> Fields() const;
  int FieldCount() const { return int(fields_.size()); }
  TField* FindField(const QString& name) const;
  TField* FieldByName(const QString& name) const;  // throws EDatabaseError when missing

  void CreateDataSet();
  void EmptyDataSet();
  void Close();
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  TDataSetState State() const { return state_; }

  // Loads a whole packet: replaces every record and forgets all pending changes.
  void SetData(const RecordPacket& packet);
  RecordPacket Data() const;
  RecordPacket Delta() const;

  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Collects the pending edits of the controls into the fields, as Post does first.
  void UpdateRecord();
  // Posts a changed record or cancels an unchanged one, when editing or inserting.
  void CheckBrowseMode();
  bool Modified() const { return modified_; }

  void First();
  void Next();
  void Prior();
  void Last();
  // Moves `distance` records (negative: back) with one after-scroll; stops at either end, setting
  // Eof or Bof there. Gives the number of records actually moved.
  int MoveBy(int distance);
  // Makes record `recNo` (1-based) current with one after-scroll, when it is not already.
  void SetRecNo(int recNo);
  bool Eof() const;
  bool Bof() const;
  int RecNo() const;  // 1-based; 0 when empty or inserting
  int RecordCount() const { return int(records_.size()); }
  bool IsEmpty() const;
  bool Locate(const QStringList& keyFields, const QVariantList& values,
              bool caseInsensitive = true);

  int ChangeCount() const;
  void MergeChangeLog();
  void CancelUpdates();
  bool LogChanges = true;

  // Reads fields of another stored record without moving: inside `read`, every field reads the
  // record at `index` (0-based). No event is raised. Used by grids and searches.
  void ReadRecord(int index, const std::function<void()>& read) const;

  Event BeforeInsert, OnNewRecord, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost,
      BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;

  void AddObserver(TDataSetObserver* observer);
  void RemoveObserver(TDataSetObserver* observer);

  // Used by TField.
  QVariant fieldValue(int fieldIndex) const;
  void setFieldValue(int fieldIndex, const QVariant& value);
  bool focusField(TField& field);

 private:
  struct Record {
    rqm::Row current;
    rqm::Row original;  // values at the last load or merge; invalid for inserted records
    TRowState state = TRowState::Unchanged;
  };
  struct DeletedRecord {
    rqm::Row original;
    int position;
  };

  void checkActive() const;
  void checkBrowseModeFor(const char* operation);
  void beginInsert(bool append);
  void setState(TDataSetState state);
  void loadBuffer();
  rqm::Row bufferRow() const;
  void scrolled();
  void notifyData(TField* field);
  void moveTo(int index);
  void resetStorage(const rqm::FieldDefs& storage);
  QList<rqm::FieldDef> declaredDefs() const;
  void call(const Event& event);

  QString name_;
  std::vector<std::unique_ptr<TField>> fields_;
  rqm::FieldDefs storage_;         // the columns rows are kept in: the loaded packet's fields
  std::vector<int> storageIndex_;  // declared field -> storage column
  std::vector<Record> records_;
  std::vector<DeletedRecord> deleted_;
  TDataSetState state_ = TDataSetState::dsInactive;
  int current_ = -1;  // index of the current record; while inserting, where it will go
  bool eof_ = true;
  bool bof_ = true;
  bool modified_ = false;
  QVariantList buffer_;  // the record being edited or inserted, in storage columns
  mutable int readOverride_ = -1;
  std::vector<TDataSetObserver*> observers_;
};

namespace rqm {
// One line of a record set's field table: the typed member through which code names the field
// (null for one it never names), then the declaration, in the set's field order.
struct FieldDecl {
  TField** member;
  QString name;
  TFieldType type;
  int size = 0;
  QString label = {};
  bool visible = true;
  QString editMask = {};
  bool readOnly = false;
};
// Declares the fields of a closed set and fills the typed members.
void declareFields(TClientDataSet& dataSet, std::initializer_list<FieldDecl> fields);
}  // namespace rqm
