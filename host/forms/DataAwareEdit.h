// The data-aware behaviour shared by the edit, memo, combo box and date editor bound to a field.
#pragma once

#include "host/data/TField.h"
#include "host/forms/EditMask.h"
#include "host/forms/Events.h"
#include "host/forms/FieldLink.h"

class TForm;

namespace rqm {

// Follows the current record: a new record or a changed field refreshes the text (OnChange
// only when it differs). Typed or programmatic changes mark the text as modified; it reaches
// the field when the record's pending edits are collected (at the latest on Post), or when the
// control is left, before its OnExit. Typing into a browsing record set asks it to Edit first.
template <class Base>
class DataAwareEdit : public Base {
 public:
  DataAwareEdit(TForm& owner, QString name) : Base(owner, std::move(name)), link_(*this) {
    link_.onDataChange = [this] { refresh(); };
    link_.onUpdateData = [this] {
      if (TField* f = link_.field()) writeField(*f);
    };
  }

  TDataSource* DataSource() const { return link_.dataSource(); }
  void SetDataSource(TDataSource* source) { link_.setDataSource(source); }
  QString DataField() const { return link_.dataField(); }
  void SetDataField(const QString& name) { link_.setDataField(name); }
  TField* Field() const { return link_.field(); }

  void DoEnter() override {
    Base::DoEnter();
    refreshAs(true);
  }
  // The text goes into the field first, then the control's own exit (OnExit) runs; a failure
  // in either keeps the focus here.
  void DoExit() override {
    this->checkMaskComplete();
    link_.updateRecord();
    Base::DoExit();
    refreshAs(false);
  }

 protected:
  // The text shown for the field: its edit text while focused, else its display text.
  virtual QString textOfField(TField& field, bool focused) const {
    const EditMask mask(field.EditMask);
    if (!mask.isEmpty() && !field.OnGetText) return mask.format(field.AsString());
    return focused ? field.Text() : field.DisplayText();
  }
  virtual void writeField(TField& field) {
    const EditMask mask(effectiveMask());
    field.SetText(mask.isEmpty() ? this->Text() : mask.storedValue(this->Text()));
  }

  QString effectiveMask() const override {
    if (!Base::EditMask().isEmpty()) return Base::EditMask();
    const TField* f = link_.field();
    return f ? f->EditMask : QString();
  }
  bool beforeTyping(QChar key) override {
    if (!Base::beforeTyping(key)) return false;
    TField* f = link_.field();
    if (!f || f->ReadOnly) return false;
    if (key != rqm::keys::Backspace && !key.isNull() && !isValidCharFor(*f, key)) return false;
    return link_.edit();
  }
  // Escape gives the field's value back.
  void undoTyping() override {
    refresh();
    this->SelectAll();
  }
  // Without a maximum of its own, a text field's size.
  int effectiveMaxLength() const override {
    if (Base::MaxLength() > 0) return Base::MaxLength();
    const TField* f = link_.field();
    return f && f->DataType() == TFieldType::ftString ? f->Size() : 0;
  }
  void textChanged(bool fromData) override {
    Base::textChanged(fromData);
    if (!fromData) link_.setModified();
  }
  void refresh() { refreshAs(this->Focused()); }
  void refreshAs(bool focused) {
    TField* f = link_.field();
    this->showText(f && link_.active() ? textOfField(*f, focused) : QString());
    link_.reset();
  }

  FieldLink link_;
};

}  // namespace rqm
