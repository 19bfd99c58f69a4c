// A field of a record set: reads and writes the current record's value of one column.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

#include "host/data/FieldTypes.h"

class TClientDataSet;

// How a field's text stands in its edit or grid cell.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TField {
 public:
  TField(TClientDataSet& dataSet, int index, rqm::FieldDef def, QString label);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  QString FieldName() const { return def_.name; }
  TFieldType DataType() const { return def_.type; }
  int Size() const { return def_.size; }
  int Index() const { return index_; }
  TClientDataSet& DataSet() const { return dataSet_; }

  QString DisplayLabel;
  bool Visible = true;
  bool ReadOnly = false;
  QString EditMask;
  int DisplayWidth = 0;  // characters; 0 for the field's size
  // Numbers stand at the right, so that their digits line up; texts and dates at the left.
  TAlignment Alignment = TAlignment::taLeftJustify;

  bool IsNull() const;
  void Clear();            // sets the value to null
  QVariant Value() const;  // invalid when null
  void SetValue(const QVariant& value);

  QString AsString() const;      // null: empty
  double AsFloat() const;        // null: 0
  QDateTime AsDateTime() const;  // null: invalid, the "no date" value
  void SetAsString(const QString& text);
  void SetAsFloat(double value);
  void SetAsDateTime(const QDateTime& value);  // invalid: null

  // Texts through the handlers; without a handler, the value's own text.
  QString Text() const;
  QString DisplayText() const;
  void SetText(const QString& text);

  // Focuses the control that shows this field, if one does.
  void FocusControl();

  std::function<void(TField&, QString& text, bool displayText)> OnGetText;
  std::function<void(TField&, const QString& text)> OnSetText;
  std::function<void(TField&)> OnChange;

  // The value's own text, as AsString gives it, without handlers.
  static QString formatValue(const QVariant& value, TFieldType type);

 private:
  QString handlerText(bool displayText) const;

  TClientDataSet& dataSet_;
  int index_;
  rqm::FieldDef def_;
};
