// What a record set tells the data sources and controls that show it.
#pragma once

class TField;

class TDataSetObserver {
 public:
  virtual ~TDataSetObserver() = default;
  virtual void dataSetStateChanged() {}
  // A new current record or new content (field is null), or one field of the current record.
  virtual void dataSetDataChanged(TField* field) {}
  // The record's pending edits are collected: controls write their text into their fields.
  virtual void dataSetUpdateRecord() {}
  // Asks for the focus on the control that shows `field`; true when one took it.
  virtual bool dataSetFocusControl(TField& field) { return false; }
};
