/*
 * Keeps a set of records in memory with a cursor, an edit buffer and a change log, and tells
 * observers and event handlers what happens. Opening through CreateDataSet or SetData fixes the
 * storage columns and maps each declared field to one. Edit and Insert fill buffer_, setFieldValue
 * changes only that buffer, and Post turns it into a Row in records_, while Cancel drops it. Moves
 * first settle a pending edit through CheckBrowseMode. Record states and deleted_ together form
 * the log that Delta reports, MergeChangeLog accepts and CancelUpdates reverts.
 */
#include "host/data/TClientDataSet.h"

#include <algorithm>

using rqm::FieldDef;
using rqm::FieldDefs;
using rqm::Row;

namespace {

bool isEditing(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

// Brings a value to the field's own type before it enters the buffer. Null input and an unusable
// date-time both become an invalid QVariant, which the buffer treats as null.
QVariant normalized(const QVariant& value, const TField& field) {
  if (!value.isValid() || value.isNull()) return {};
  switch (field.DataType()) {
    case TFieldType::ftString:
      return rqm::cutToCharacters(value.toString(), field.Size());
    case TFieldType::ftFloat:
      return value.toDouble();
    case TFieldType::ftDateTime: {
      const QDateTime dt = value.toDateTime();
      return dt.isValid() ? QVariant(dt) : QVariant();
    }
  }
  return {};
}

bool sameKeyValue(const QVariant& stored, const QVariant& wanted, TFieldType type,
                  Qt::CaseSensitivity cs) {
  const bool storedNull = !stored.isValid() || stored.isNull();
  const bool wantedNull = !wanted.isValid() || wanted.isNull();
  // Two nulls match each other, but a null does not match a value, not even an empty text or 0.
  if (storedNull || wantedNull) return storedNull == wantedNull;
  switch (type) {
    case TFieldType::ftString:
      return stored.toString().compare(wanted.toString(), cs) == 0;
    case TFieldType::ftFloat:
      return stored.toDouble() == wanted.toDouble();
    case TFieldType::ftDateTime:
      return stored.toDateTime() == wanted.toDateTime();
  }
  return false;
}

}  // namespace

TClientDataSet::TClientDataSet(QString name) : name_(std::move(name)) {}

TClientDataSet::~TClientDataSet() {
  // Walks a copy of the list, so an observer may remove itself while it is being told. The other
  // notification loops do the same.
  for (TDataSetObserver* o : std::vector(observers_))
    o->observedDestroying(this);
}

TField& TClientDataSet::AddField(const QString& name, TFieldType type, int size,
                                 const QString& label) {
  // storageIndex_ is built when the set opens, so a field added later would have no entry in it.
  if (Active())
    throw EDatabaseError(
        QStringLiteral("%1: campos só podem ser declarados com o conjunto fechado").arg(name_));
  // FindField ignores case, so names that differ only in case count as duplicates.
  if (FindField(name))
    throw EDatabaseError(QStringLiteral("%1: campo %2 declarado duas vezes").arg(name_, name));
  fields_.push_back(std::make_unique<TField>(
      *this, int(fields_.size()), FieldDef{name, type, type == TFieldType::ftString ? size : 0},
      label));
  return *fields_.back();
}

QList<TField*> TClientDataSet::Fields() const {
  QList<TField*> list;
  for (const auto& f : fields_)
    list.append(f.get());
  return list;
}

TField* TClientDataSet::FindField(const QString& name) const {
  for (const auto& f : fields_)
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
  return nullptr;
}

TField* TClientDataSet::FieldByName(const QString& name) const {
  if (TField* f = FindField(name)) return f;
  throw EDatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(name_, name));
}

FieldDefs TClientDataSet::declaredDefs() const {
  FieldDefs defs;
  for (const auto& f : fields_)
    defs.append(FieldDef{f->FieldName(), f->DataType(), f->Size()});
  return defs;
}

// Drops records, log and buffer and maps the declared fields onto the new columns by name. With
// fields A, B and columns B, X, A the map is 2, 0. The cursor is left at -1 with both end flags
// set, as for an empty set.
void TClientDataSet::resetStorage(const FieldDefs& storage) {
  storage_ = storage;
  storageIndex_.clear();
  for (const auto& f : fields_)
    storageIndex_.push_back(rqm::indexOfField(storage_, f->FieldName()));
  records_.clear();
  deleted_.clear();
  buffer_.clear();
  modified_ = false;
  current_ = -1;
  bof_ = eof_ = true;
}

void TClientDataSet::CreateDataSet() {
  resetStorage(declaredDefs());
  setState(TDataSetState::dsBrowse);
  notifyData(nullptr);
}

void TClientDataSet::EmptyDataSet() {
  checkActive();
  resetStorage(storage_);
  setState(TDataSetState::dsBrowse);
  notifyData(nullptr);
}

void TClientDataSet::Close() {
  // An edit in progress is dropped without being posted. With no columns left, the fields map to
  // none and read as null.
  resetStorage({});
  setState(TDataSetState::dsInactive);
  notifyData(nullptr);
}

void TClientDataSet::SetData(const RecordPacket& packet) {
  if (packet.isDelta)
    throw EDatabaseError(
        QStringLiteral("%1: um delta não pode ser carregado como dados").arg(name_));
  // The whole packet is checked before resetStorage, so a rejected one leaves the present data as
  // it was. Columns that no field declares are accepted and stay in the rows.
  for (const auto& f : fields_) {
    const int column = packet.fieldIndex(f->FieldName());
    if (column < 0)
      throw EDatabaseError(
          QStringLiteral("%1: o pacote não traz o campo %2").arg(name_, f->FieldName()));
    if (packet.fields[column].type != f->DataType())
      throw EDatabaseError(QStringLiteral("%1: o campo %2 vem no pacote como %3, declarado como %4")
                               .arg(name_, f->FieldName(),
                                    QLatin1String(rqm::fieldTypeName(packet.fields[column].type)),
                                    QLatin1String(rqm::fieldTypeName(f->DataType()))));
  }
  resetStorage(packet.fields);
  records_.reserve(packet.rows.size());
  // Both copies share the same bytes until an edit replaces the current one.
  for (const Row& row : packet.rows)
    records_.push_back(Record{row, row, TRowState::Unchanged});
  if (!records_.empty()) {
    current_ = 0;
    eof_ = false;
  }
  setState(TDataSetState::dsBrowse);
  notifyData(nullptr);
  if (!records_.empty()) call(AfterScroll);
}

// Gives the posted rows as they now stand. Values still in the edit buffer are not included.
RecordPacket TClientDataSet::Data() const {
  RecordPacket packet;
  packet.fields = storage_;
  packet.rows.reserve(qsizetype(records_.size()));
  for (const Record& r : records_)
    packet.rows.append(r.current);
  return packet;
}

RecordPacket TClientDataSet::Delta() const {
  RecordPacket packet;
  packet.fields = storage_;
  packet.isDelta = true;
  // Deletions first, so that a key deleted and entered again is free when the insert arrives.
  for (const DeletedRecord& d : deleted_)
    packet.changes.append(rqm::DeltaRow{TRowState::Deleted, Row(), d.original});
  for (const Record& r : records_) {
    if (r.state == TRowState::Inserted)
      packet.changes.append(rqm::DeltaRow{TRowState::Inserted, r.current, Row()});
    else if (r.state == TRowState::Modified)
      packet.changes.append(rqm::DeltaRow{TRowState::Modified, r.current, r.original});
  }
  return packet;
}

void TClientDataSet::checkActive() const {
  if (!Active())
    throw EDatabaseError(QStringLiteral("%1: conjunto de registros fechado").arg(name_));
}

void TClientDataSet::call(const Event& event) {
  if (event) event(*this);
}

void TClientDataSet::setState(TDataSetState state) {
  // No notice goes out when the state stays the same, so callers that replace data also call
  // notifyData.
  if (state == state_) return;
  state_ = state;
  for (TDataSetObserver* o : std::vector(observers_))
    o->dataSetStateChanged();
}

// A null field means the whole record or set may have changed; setFieldValue passes the one field
// it wrote.
void TClientDataSet::notifyData(TField* field) {
  for (TDataSetObserver* o : std::vector(observers_))
    o->dataSetDataChanged(field);
}

// Lets observers write their values into the buffer before it is read, which is why Post and
// CheckBrowseMode call it first.
void TClientDataSet::UpdateRecord() {
  if (!isEditing(state_)) return;
  for (TDataSetObserver* o : std::vector(observers_))
    o->dataSetUpdateRecord();
}

void TClientDataSet::CheckBrowseMode() {
  checkActive();
  if (!isEditing(state_)) return;
  UpdateRecord();
  // Tested only after UpdateRecord, since observers may have changed a field there. An edit or
  // insert with no change is cancelled, so it adds no record and no log entry.
  if (modified_)
    Post();
  else
    Cancel();
}

void TClientDataSet::loadBuffer() {
  const Row& row = records_[current_].current;
  buffer_ = row.values(storage_);
}

Row TClientDataSet::bufferRow() const {
  return Row::fromValues(storage_, buffer_);
}

void TClientDataSet::beginInsert(bool append) {
  CheckBrowseMode();
  call(BeforeInsert);
  const int previous = current_;
  const bool previousEof = eof_, previousBof = bof_;
  // Insert takes the cursor's place and Append the end: with 5 records and the cursor at 2, the
  // new record goes to 2 or 5. In an empty set current_ moves from -1 to 0.
  current_ = append || records_.empty() ? int(records_.size()) : current_;
  // One null per storage column, so that setFieldValue can index the buffer at once.
  buffer_ = QVariantList(storage_.size());
  // The state changes before OnNewRecord runs, because setting a field is refused outside edit and
  // insert.
  setState(TDataSetState::dsInsert);
  try {
    call(OnNewRecord);
  } catch (...) {
    // A handler that throws undoes the insert: the cursor and end flags return to their earlier
    // values before the exception goes on.
    buffer_.clear();
    current_ = previous;
    eof_ = previousEof;
    bof_ = previousBof;
    setState(TDataSetState::dsBrowse);
    notifyData(nullptr);
    throw;
  }
  // Values set by OnNewRecord do not count as changes, so a new record left untouched is cancelled
  // on the next move.
  modified_ = false;
  eof_ = bof_ = false;
  notifyData(nullptr);
  call(AfterInsert);
  call(AfterScroll);
}

void TClientDataSet::Insert() {
  checkActive();
  beginInsert(false);
}

void TClientDataSet::Append() {
  checkActive();
  beginInsert(true);
}

void TClientDataSet::Edit() {
  checkActive();
  if (isEditing(state_)) return;
  if (records_.empty()) return Insert();
  call(BeforeEdit);
  // Loaded before the state changes, as fieldValue reads the buffer from that moment and observers
  // are told within setState.
  loadBuffer();
  modified_ = false;
  setState(TDataSetState::dsEdit);
  notifyData(nullptr);
  call(AfterEdit);
}

void TClientDataSet::Post() {
  checkActive();
  UpdateRecord();
  if (!isEditing(state_)) return;
  // Runs before the row is built, so values the handler sets are stored too. If it throws, the
  // buffer and the state remain and editing can go on.
  call(BeforePost);
  const Row row = bufferRow();
  if (state_ == TDataSetState::dsInsert) {
    // The record now at the cursor, and those after it, move down one place.
    records_.insert(records_.begin() + current_,
                    Record{row, LogChanges ? Row() : row,
                           LogChanges ? TRowState::Inserted : TRowState::Unchanged});
  } else {
    Record& record = records_[current_];
    record.current = row;
    // With logging on, the original stays as it was before the first edit: 10 changed to 12, then
    // 15, is reported as 10 to 15. An inserted record stays inserted, so the delta carries one
    // insert with its last values. With logging off, an unchanged record takes the new row as its
    // original as well.
    if (!LogChanges) {
      if (record.state == TRowState::Unchanged) record.original = row;
    } else if (record.state == TRowState::Unchanged) {
      record.state = TRowState::Modified;
    }
  }
  buffer_.clear();
  modified_ = false;
  setState(TDataSetState::dsBrowse);
  notifyData(nullptr);
  call(AfterPost);
}

void TClientDataSet::Cancel() {
  checkActive();
  if (!isEditing(state_)) return;
  call(BeforeCancel);
  const bool wasInsert = state_ == TDataSetState::dsInsert;
  buffer_.clear();
  modified_ = false;
  if (wasInsert) {
    // A cancelled Append stood past the end, so it falls back to the last record: 5 becomes 4, or
    // 0 becomes -1 in an empty set. A cancelled Insert finds the record it had pushed aside at the
    // same index.
    if (current_ >= int(records_.size())) current_ = int(records_.size()) - 1;
    bof_ = current_ <= 0;
    eof_ = records_.empty();
  }
  setState(TDataSetState::dsBrowse);
  notifyData(nullptr);
  call(AfterCancel);
  if (wasInsert) call(AfterScroll);
}

void TClientDataSet::Delete() {
  checkActive();
  // The new record is not in records_ yet, so dropping the buffer is enough.
  if (state_ == TDataSetState::dsInsert) return Cancel();
  if (records_.empty())
    throw EDatabaseError(QStringLiteral("%1: não há registro a excluir").arg(name_));
  call(BeforeDelete);
  call(BeforeScroll);
  const Record record = records_[current_];
  records_.erase(records_.begin() + current_);
  // A record inserted since the last merge leaves no log entry when deleted: the receiver of the
  // delta has never been told of it.
  if (LogChanges && record.state != TRowState::Inserted) {
    const Row original = record.state == TRowState::Modified ? record.original : record.current;
    // The position is the index at this moment, after earlier deletions; CancelUpdates relies on
    // that.
    deleted_.push_back(DeletedRecord{original, current_});
  }
  buffer_.clear();
  modified_ = false;
  // The cursor now stands on the record that followed, or on the new last one if the end was
  // deleted.
  if (current_ >= int(records_.size())) current_ = int(records_.size()) - 1;
  bof_ = current_ <= 0;
  eof_ = records_.empty();
  setState(TDataSetState::dsBrowse);
  notifyData(nullptr);
  call(AfterDelete);
  call(AfterScroll);
}

// Expects a valid index and no edit in progress. Callers set the end flags first, so that
// observers and AfterScroll see them already updated.
void TClientDataSet::moveTo(int index) {
  call(BeforeScroll);
  current_ = index;
  notifyData(nullptr);
  call(AfterScroll);
}

void TClientDataSet::First() {
  CheckBrowseMode();
  bof_ = true;
  eof_ = records_.empty();
  if (!records_.empty()) moveTo(0);
}

void TClientDataSet::Last() {
  CheckBrowseMode();
  eof_ = true;
  bof_ = records_.empty();
  if (!records_.empty()) moveTo(int(records_.size()) - 1);
}

void TClientDataSet::Next() {
  CheckBrowseMode();
  // On the last record only the flag changes; the cursor stays and no event fires. With 3 records,
  // a loop until Eof moves twice and ends on the third call.
  if (records_.empty() || current_ >= int(records_.size()) - 1) {
    eof_ = true;
    return;
  }
  bof_ = eof_ = false;
  moveTo(current_ + 1);
}

void TClientDataSet::Prior() {
  CheckBrowseMode();
  if (records_.empty() || current_ <= 0) {
    bof_ = true;
    return;
  }
  bof_ = eof_ = false;
  moveTo(current_ - 1);
}

int TClientDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  if (records_.empty() || distance == 0) return 0;
  // The move stops at the ends. From index 3 of 5 records a distance of 4 gives target 4, so 1 is
  // returned and eof_ is set because the full distance was not covered.
  const int target = std::clamp(current_ + distance, 0, int(records_.size()) - 1);
  const int moved = target - current_;
  if (moved != distance) (distance > 0 ? eof_ : bof_) = true;
  if (moved == 0) return 0;
  if (distance > 0)
    bof_ = false;
  else
    eof_ = false;
  moveTo(target);
  return moved;
}

void TClientDataSet::SetRecNo(int recNo) {
  CheckBrowseMode();
  // Record numbers start at 1. A number out of range, or that of the current record, is ignored
  // without events.
  if (recNo < 1 || recNo > int(records_.size()) || recNo - 1 == current_) return;
  bof_ = recNo == 1;
  eof_ = false;
  moveTo(recNo - 1);
}

bool TClientDataSet::Eof() const {
  return eof_ || records_.empty();
}
bool TClientDataSet::Bof() const {
  return bof_ || records_.empty();
}

int TClientDataSet::RecNo() const {
  if (state_ == TDataSetState::dsInsert || records_.empty()) return 0;
  return current_ + 1;
}

// A first record still being entered makes the set count as not empty, although records_ is.
bool TClientDataSet::IsEmpty() const {
  return state_ != TDataSetState::dsInsert && records_.empty();
}

// Scans from the first record and stops at the first match on the key fields. If none matches, the
// cursor and end flags stay as they were.
bool TClientDataSet::Locate(const QStringList& keyFields, const QVariantList& values,
                            bool caseInsensitive) {
  CheckBrowseMode();
  if (keyFields.size() != values.size())
    throw EDatabaseError(QStringLiteral("%1: Locate com %2 campos e %3 valores")
                             .arg(name_)
                             .arg(keyFields.size())
                             .arg(values.size()));
  std::vector<std::pair<int, TFieldType>> columns;
  for (const QString& name : keyFields) {
    const TField* field = FieldByName(name);
    // Keys are looked up by storage column, which may differ from the field's declared position.
    columns.emplace_back(storageIndex_[field->Index()], field->DataType());
  }
  const auto cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int i = 0; i < int(records_.size()); ++i) {
    bool all = true;
    for (size_t k = 0; k < columns.size() && all; ++k)
      all = sameKeyValue(records_[i].current.value(storage_, columns[k].first), values[k],
                         columns[k].second, cs);
    if (all) {
      bof_ = i == 0;
      eof_ = false;
      moveTo(i);
      return true;
    }
  }
  return false;
}

// Equals the number of rows Delta() would carry.
int TClientDataSet::ChangeCount() const {
  const auto changed = std::count_if(records_.begin(), records_.end(), [](const Record& r) {
    return r.state != TRowState::Unchanged;
  });
  return int(changed + deleted_.size());
}

// Makes the current values the new originals and forgets the deletions. No field value changes, so
// observers are not told.
void TClientDataSet::MergeChangeLog() {
  for (Record& r : records_) {
    r.original = r.current;
    r.state = TRowState::Unchanged;
  }
  deleted_.clear();
}

void TClientDataSet::CancelUpdates() {
  checkActive();
  Cancel();
  std::vector<Record> kept;
  kept.reserve(records_.size() + deleted_.size());
  for (Record& r : records_) {
    if (r.state == TRowState::Inserted) continue;
    if (r.state == TRowState::Modified) r.current = r.original;
    r.state = TRowState::Unchanged;
    kept.push_back(std::move(r));
  }
  records_ = std::move(kept);
  // Deletions are undone last to first, since each position was taken after the earlier ones. From
  // A B C, deleting B and then C logs 1 and 1; putting C back at 1, then B at 1, restores A B C,
  // while the other order would give A C B.
  for (auto d = deleted_.rbegin(); d != deleted_.rend(); ++d) {
    // Dropping inserted records may have left the list shorter than the logged position.
    const int at = std::clamp(d->position, 0, int(records_.size()));
    records_.insert(records_.begin() + at, Record{d->original, d->original, TRowState::Unchanged});
  }
  if (!deleted_.empty()) current_ = deleted_.front().position;
  deleted_.clear();
  current_ = records_.empty() ? -1 : std::clamp(current_, 0, int(records_.size()) - 1);
  bof_ = current_ <= 0;
  eof_ = records_.empty();
  notifyData(nullptr);
  if (!records_.empty()) call(AfterScroll);
}

// Makes fieldValue read the given record while the callback runs, without moving the cursor or
// firing scroll events. The earlier index is saved and restored, also when the callback throws, so
// calls can be nested.
void TClientDataSet::ReadRecord(int index, const std::function<void()>& read) const {
  if (index < 0 || index >= int(records_.size()))
    throw EDatabaseError(QStringLiteral("%1: registro %2 não existe").arg(name_).arg(index + 1));
  const int saved = readOverride_;
  readOverride_ = index;
  try {
    read();
  } catch (...) {
    readOverride_ = saved;
    throw;
  }
  readOverride_ = saved;
}

void TClientDataSet::AddObserver(TDataSetObserver* observer) {
  // An observer added twice is kept once and so gets each notice once.
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void TClientDataSet::RemoveObserver(TDataSetObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

QVariant TClientDataSet::fieldValue(int fieldIndex) const {
  const int column = storageIndex_.empty() ? -1 : storageIndex_[fieldIndex];
  if (column < 0) return {};
  // A ReadRecord in progress comes first, even during an edit; next the edit buffer, then the
  // record at the cursor.
  if (readOverride_ >= 0) return records_[readOverride_].current.value(storage_, column);
  if (isEditing(state_)) return buffer_.value(column);
  if (current_ < 0 || current_ >= int(records_.size())) return {};
  return records_[current_].current.value(storage_, column);
}

void TClientDataSet::setFieldValue(int fieldIndex, const QVariant& value) {
  TField& field = *fields_[fieldIndex];
  if (!isEditing(state_))
    throw EDatabaseError(
        QStringLiteral("%1: o registro não está em edição ou inclusão").arg(name_));
  if (field.ReadOnly)
    throw EDatabaseError(
        QStringLiteral("O campo '%1' não pode ser modificado").arg(field.DisplayLabel));
  // Stored before OnChange runs, so the handler reads the new value and may set other fields that
  // depend on it.
  buffer_[storageIndex_[fieldIndex]] = normalized(value, field);
  modified_ = true;
  if (field.OnChange) field.OnChange(field);
  notifyData(&field);
}

bool TClientDataSet::focusField(TField& field) {
  // Stops at the first observer that accepts the request; false means none did.
  for (TDataSetObserver* o : std::vector(observers_))
    if (o->dataSetFocusControl(field)) return true;
  return false;
}

namespace rqm {
void declareFields(TClientDataSet& dataSet, std::initializer_list<FieldDecl> fields) {
  for (const FieldDecl& d : fields) {
    TField& field = dataSet.AddField(d.name, d.type, d.size, d.label);
    field.Visible = d.visible;
    field.EditMask = d.editMask;
    field.ReadOnly = d.readOnly;
    // The pointer stays good while further fields are added, because the set holds each TField
    // through its own unique_ptr.
    if (d.member) *d.member = &field;
  }
}
}  // namespace rqm
