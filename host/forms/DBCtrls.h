// Data-aware controls: they show and edit one field of the current record.
#pragma once

#include <QStringList>

#include "host/forms/DataAwareEdit.h"
#include "host/forms/DateEdit.h"
#include "host/forms/TComboBox.h"
#include "host/forms/TEdit.h"
#include "host/forms/TLabel.h"
#include "host/forms/TRadioGroup.h"

class TDBEdit : public rqm::DataAwareEdit<TEdit> {
 public:
  TDBEdit(TForm& owner, QString name) : DataAwareEdit(owner, std::move(name)) {}
};

class TDBMemo : public rqm::DataAwareEdit<TMemo> {
 public:
  TDBMemo(TForm& owner, QString name) : DataAwareEdit(owner, std::move(name)) {}
};

// A combo box whose text is the field's text; a person picks from Items.
class TDBComboBox : public rqm::DataAwareEdit<TComboBox> {
 public:
  TDBComboBox(TForm& owner, QString name) : DataAwareEdit(owner, std::move(name)) {}
};

// A date editor bound to a date-time field; without SaveTime the time of day is dropped.
class TDBDateEditPlus : public rqm::DataAwareEdit<TDateEditPlus> {
 public:
  TDBDateEditPlus(TForm& owner, QString name) : DataAwareEdit(owner, std::move(name)) {}

 protected:
  QString textOfField(TField& field, bool focused) const override;
  void writeField(TField& field) override;
};

// A label that shows the field's display text.
class TDBText : public TLabel {
 public:
  TDBText(TForm& owner, QString name);
  TDataSource* DataSource() const { return link_.dataSource(); }
  void SetDataSource(TDataSource* source) { link_.setDataSource(source); }
  QString DataField() const { return link_.dataField(); }
  void SetDataField(const QString& name) { link_.setDataField(name); }
  TField* Field() const { return link_.field(); }

 private:
  rqm::FieldLink link_;
};

// A radio group whose choice is the field's value: item i stands for Values[i] (or, without
// Values, for the item's caption).
class TDBRadioGroup : public TRadioGroup {
 public:
  TDBRadioGroup(TForm& owner, QString name);
  QStringList Values() const { return values_; }
  void SetValues(const QStringList& values);
  TDataSource* DataSource() const { return link_.dataSource(); }
  void SetDataSource(TDataSource* source) { link_.setDataSource(source); }
  QString DataField() const { return link_.dataField(); }
  void SetDataField(const QString& name) { link_.setDataField(name); }
  TField* Field() const { return link_.field(); }
  // The value of the chosen item, or empty.
  QString Value() const;

  void DoExit() override;

 protected:
  bool beforeSelect() override;
  void itemChanged(bool fromData) override;

 private:
  void refresh();
  QString valueOf(int index) const;

  QStringList values_;
  rqm::FieldLink link_;
};
