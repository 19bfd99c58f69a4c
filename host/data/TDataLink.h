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
  // The observed record set, or data source, is being destroyed: forget it. Whatever links to
  // one is told, so a form may declare its record sets, sources and controls in any order.
  virtual void observedDestroying(const void* observed) {}
};
