/*
 * Stands between one record set and many listeners: it registers as an observer of the set and
 * passes state, data, update and focus calls on to its links. SetDataSet swaps that registration,
 * then announces the new state and content. The loops run over a copy of the links, because a link
 * may remove itself while it is being told.
 */
#include "host/data/TDataSource.h"

#include <algorithm>

TDataSource::TDataSource(QString name, TClientDataSet* dataSet) : name_(std::move(name)) {
  SetDataSet(dataSet);
}

TDataSource::~TDataSource() {
  if (dataSet_) dataSet_->RemoveObserver(this);
  for (TDataSetObserver* link : std::vector(links_))
    link->observedDestroying(this);
}

void TDataSource::observedDestroying(const void* observed) {
  if (observed == dataSet_) SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TClientDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) dataSet_->RemoveObserver(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->AddObserver(this);
  dataSetStateChanged();
  dataSetDataChanged(nullptr);
}

TDataSetState TDataSource::State() const {
  return dataSet_ ? dataSet_->State() : TDataSetState::dsInactive;
}

bool TDataSource::Edit() {
  if (!dataSet_) return false;
  if (AutoEdit && dataSet_->State() == TDataSetState::dsBrowse) dataSet_->Edit();
  const TDataSetState state = dataSet_->State();
  // The state is read again after Edit(), so a set that was already editing or inserting gives
  // true even with AutoEdit off.
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

void TDataSource::AddLink(TDataSetObserver* link) {
  // A second link of the same object is ignored, so it is told once per change.
  if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TDataSource::RemoveLink(TDataSetObserver* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TDataSource::dataSetStateChanged() {
  if (OnStateChange) OnStateChange(*this);
  for (TDataSetObserver* link : std::vector(links_))
    link->dataSetStateChanged();
}

void TDataSource::dataSetDataChanged(TField* field) {
  // Links come before OnDataChange here, while a state change calls its handler first.
  for (TDataSetObserver* link : std::vector(links_))
    link->dataSetDataChanged(field);
  if (OnDataChange) OnDataChange(*this, field);
}

void TDataSource::dataSetUpdateRecord() {
  for (TDataSetObserver* link : std::vector(links_))
    link->dataSetUpdateRecord();
}

bool TDataSource::dataSetFocusControl(TField& field) {
  for (TDataSetObserver* link : std::vector(links_))
    if (link->dataSetFocusControl(field)) return true;
  return false;
}
