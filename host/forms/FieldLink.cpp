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

void FieldLink::setDataField(const QString& name) {
  fieldName_ = name;
  sync();
}

void FieldLink::sync() {
  wasActive_ = active();
  wasEditing_ = editing();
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
  modified_ = false;
}

void FieldLink::dataSetStateChanged() {
  const bool isActive = active();
  const bool isEditing = editing();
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
  const int count = dataSet.RecordCount();
  if (index < 0 || index >= count) return;
  const int current = dataSet.RecNo() - 1;
  if (index == current) return;
  if (index == 0) return dataSet.First();
  if (index == count - 1) return dataSet.Last();
  if (current >= 0 && index == current + 1) return dataSet.Next();
  if (current >= 0 && index == current - 1) return dataSet.Prior();
  // The record set has no direct positioning: walk there with the scroll handlers held back,
  // so that the move raises BeforeScroll and AfterScroll once, as one move does.
  dataSet.CheckBrowseMode();
  if (dataSet.BeforeScroll) dataSet.BeforeScroll(dataSet);
  {
    struct HeldBack {
      TClientDataSet& set;
      TClientDataSet::Event before = std::exchange(set.BeforeScroll, nullptr);
      TClientDataSet::Event after = std::exchange(set.AfterScroll, nullptr);
      ~HeldBack() {
        set.BeforeScroll = std::move(before);
        set.AfterScroll = std::move(after);
      }
    } heldBack{dataSet};
    if (current < 0) dataSet.First();
    while (dataSet.RecNo() - 1 < index && !dataSet.Eof())
      dataSet.Next();
    while (dataSet.RecNo() - 1 > index && !dataSet.Bof())
      dataSet.Prior();
  }
  if (dataSet.AfterScroll) dataSet.AfterScroll(dataSet);
}

}  // namespace rqm
