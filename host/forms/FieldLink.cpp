/*
 * Keeps a control in step with one field of a data source's record set. Binding changes and
 * notifications from the source lead to onDataChange, which shows the field's value; updateRecord
 * goes the other way and asks onUpdateData to store what the control holds. modified_ marks a
 * control value that is not yet collected, while wasActive_ and wasEditing_ keep the last seen
 * state so that a state notification can tell what changed.
 */
#include "host/forms/FieldLink.h"

#include <utility>

#include "host/forms/TControl.h"

namespace rqm {

FieldLink::FieldLink(TControl& control) : control_(control) {}

FieldLink::~FieldLink() {
  if (source_) source_->RemoveLink(this);
}

void FieldLink::setDataSource(TDataSource* source) {
  if (source == source_) return;
  if (source_) source_->RemoveLink(this);
  source_ = source;
  if (source_) source_->AddLink(this);
  sync();
}

// Unlinks through setDataSource, which still calls RemoveLink on the source, so this has to run
// while that object can take the call.
void FieldLink::observedDestroying(const void* observed) {
  if (observed == source_) setDataSource(nullptr);
}

void FieldLink::setDataField(const QString& name) {
  fieldName_ = name;
  sync();
}

void FieldLink::sync() {
  wasActive_ = active();
  wasEditing_ = editing();
  // After a rebinding the pending value belongs to the former field, so it is dropped rather than
  // written to the new one.
  modified_ = false;
  if (onDataChange) onDataChange();
}

TField* FieldLink::field() const {
  TClientDataSet* set = dataSet();
  return set && !fieldName_.isEmpty() ? set->FindField(fieldName_) : nullptr;
}

bool FieldLink::active() const {
  const TClientDataSet* set = dataSet();
  return set && set->Active();
}

bool FieldLink::editing() const {
  const TDataSetState state = source_ ? source_->State() : TDataSetState::dsInactive;
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

bool FieldLink::canModify() const {
  const TField* f = field();
  return f && active() && !f->ReadOnly;
}

bool FieldLink::edit() {
  if (!canModify()) return false;
  return source_->Edit();
}

void FieldLink::updateRecord() {
  // A read-only field takes nothing from its control.
  if (!modified_ || !editing() || !field() || field()->ReadOnly) return;
  if (onUpdateData) onUpdateData();
  // Cleared only after the handler returns, so an exception from it leaves the value marked for
  // the next collection.
  modified_ = false;
}

void FieldLink::dataSetStateChanged() {
  const bool isActive = active();
  const bool isEditing = editing();
  // A mark set before the switch into or out of editing is lost here, so input has to be marked
  // after the switch.
  if (isEditing != wasEditing_) {
    wasEditing_ = isEditing;
    modified_ = false;
  }
  if (isActive != wasActive_) {
    wasActive_ = isActive;
    modified_ = false;
    if (onDataChange) onDataChange();
  }
  if (onStateChange) onStateChange();
}

void FieldLink::dataSetDataChanged(TField* changed) {
  // A null field means the change is not tied to one field, so it refreshes the control too.
  if (changed && changed != field()) return;
  if (onDataChange) onDataChange();
  modified_ = false;
}

void FieldLink::dataSetUpdateRecord() {
  updateRecord();
}

bool FieldLink::dataSetFocusControl(TField& target) {
  if (&target != field() || !control_.CanFocus()) return false;
  control_.SetFocus();
  return control_.Focused();
}

// Judges the single character, not its place in the text: for a float the "e" and "-" of "1e-3"
// pass, and so would a second "-".
bool isValidCharFor(const TField& field, QChar ch) {
  switch (field.DataType()) {
    case TFieldType::ftString:
      return true;
    case TFieldType::ftFloat:
      return ch.isDigit() || QStringLiteral("+-.,eE").contains(ch);
    case TFieldType::ftDateTime:
      return ch.isDigit() || QStringLiteral("/: ").contains(ch);
  }
  return true;
}

void moveToRecord(TClientDataSet& dataSet, int index) {
  // Staying on the current record leaves an edit open, as a click in another cell of its row does.
  if (index < 0 || index >= dataSet.RecordCount() || index == dataSet.RecNo() - 1) return;
  // RecNo counts from 1, so index 4 becomes record 5.
  dataSet.SetRecNo(index + 1);
}

}  // namespace rqm
