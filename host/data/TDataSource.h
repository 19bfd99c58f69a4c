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
  void observedDestroying(const void* observed) override;

 private:
  QString name_;
  TClientDataSet* dataSet_ = nullptr;
  std::vector<TDataSetObserver*> links_;
};

namespace rqm {
// A reference to a data source for components that only name one (a search button's rows): it
// reads as a plain pointer and becomes null when the source is destroyed.
class DataSourceRef : public TDataSetObserver {
 public:
  DataSourceRef() = default;
  ~DataSourceRef() override { *this = nullptr; }
  DataSourceRef(const DataSourceRef&) = delete;
  DataSourceRef& operator=(const DataSourceRef&) = delete;

  DataSourceRef& operator=(TDataSource* source) {
    if (source_) source_->RemoveLink(this);
    source_ = source;
    if (source_) source_->AddLink(this);
    return *this;
  }
  operator TDataSource*() const { return source_; }
  TDataSource* operator->() const { return source_; }
  TDataSource& operator*() const { return *source_; }

  void observedDestroying(const void* observed) override {
    if (observed == source_) *this = nullptr;
  }

 private:
  TDataSource* source_ = nullptr;
};
}  // namespace rqm
