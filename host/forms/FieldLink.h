// The link of a data-aware control to one field of the record set behind a data source.
#pragma once

#include <QString>
#include <functional>

#include "host/data/TDataSource.h"

class TControl;

namespace rqm {

class FieldLink : public TDataSetObserver {
 public:
  explicit FieldLink(TControl& control);
  ~FieldLink() override;
  FieldLink(const FieldLink&) = delete;
  FieldLink& operator=(const FieldLink&) = delete;

  TDataSource* dataSource() const { return source_; }
  void setDataSource(TDataSource* source);
  QString dataField() const { return fieldName_; }
  void setDataField(const QString& name);

  TClientDataSet* dataSet() const { return source_ ? source_->DataSet() : nullptr; }
  TField* field() const;
  bool active() const;
  bool editing() const;
  // A field to write to: bound, open, not read-only.
  bool canModify() const;
  // Auto-edit: asks the data source to edit a browsing record; true when editable now.
  bool edit();
  // The control's value differs from the field's and goes into it at the next collection.
  bool modified() const { return modified_; }
  void setModified() { modified_ = true; }
  void reset() { modified_ = false; }
  // Writes the control's value into the field now, when it was changed.
  void updateRecord();

  std::function<void()> onDataChange;   // show the field's current value
  std::function<void()> onUpdateData;   // write the control's value into the field
  std::function<void()> onStateChange;  // the record set's state changed

  void dataSetStateChanged() override;
  void dataSetDataChanged(TField* field) override;
  void dataSetUpdateRecord() override;
  bool dataSetFocusControl(TField& field) override;
  void observedDestroying(const void* observed) override;

 private:
  void sync();

  TControl& control_;
  TDataSource* source_ = nullptr;
  QString fieldName_;
  bool modified_ = false;
  bool wasActive_ = false;
  bool wasEditing_ = false;
};

// Whether a person may type `ch` into a control bound to `field` (numbers and dates take only
// the characters they can be written with).
bool isValidCharFor(const TField& field, QChar ch);

// Moves a record set to the record at `index` (0-based) as one move: BeforeScroll and
// AfterScroll run once, however far the record is.
void moveToRecord(TClientDataSet& dataSet, int index);

}  // namespace rqm
