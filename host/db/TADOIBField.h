// The typed columns of a lookup query: views on the fields of the query's record set.
#pragma once

#include <QString>

#include "host/data/TField.h"

class TADOIBField {
 public:
  explicit TADOIBField(TField& field) : field_(&field) {}
  virtual ~TADOIBField() = default;
  TADOIBField(const TADOIBField&) = delete;
  TADOIBField& operator=(const TADOIBField&) = delete;

  // The record-set field: display label, visibility, width, edit mask and text handlers.
  TField& Field() const { return *field_; }
  QString FieldName() const { return field_->FieldName(); }
  TFieldType DataType() const { return field_->DataType(); }
  bool IsNull() const { return field_->IsNull(); }
  QString AsString() const { return field_->AsString(); }
  double AsFloat() const { return field_->AsFloat(); }
  QString DisplayText() const { return field_->DisplayText(); }

 private:
  TField* field_;
};

class TADOIBStringField : public TADOIBField {
 public:
  using TADOIBField::TADOIBField;
  int Size() const { return Field().Size(); }
};

class TADOIBFloatField : public TADOIBField {
 public:
  using TADOIBField::TADOIBField;
};
