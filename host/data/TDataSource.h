// Connects a record set to the controls that show it.
#pragma once

#include <functional>
#include <vector>

#include "host/data/TClientDataSet.h"

class TDataSource : public TDataSetObserver {
 public:
  explicit TDataSource(QString name = {}, TClientDataSet* dataSet = nullptr);
  ~TDataSource() override;
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  QString Name() const { return name_; }
  TClientDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TClientDataSet* dataSet);
  TDataSetState State() const;
  bool AutoEdit = true;
  // Starts editing a browsing record set when AutoEdit is on; true when the set is editable now.
  bool Edit();

  std::function<void(TDataSource&)> OnStateChange;
  std::function<void(TDataSource&, TField* field)> OnDataChange;

  // Data-aware controls link here to follow the record set.
  void AddLink(TDataSetObserver* link);
  void RemoveLink(TDataSetObserver* link);

  void dataSetStateChanged() override;
  void dataSetDataChanged(TField* field) override;
  void dataSetUpdateRecord() override;
  bool dataSetFocusControl(TField& field) override;

 private:
  QString name_;
  TClientDataSet* dataSet_ = nullptr;
  std::vector<TDataSetObserver*> links_;
};
