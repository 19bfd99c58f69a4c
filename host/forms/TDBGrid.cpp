/*
 * Shows the records of a data source as rows and edits one cell at a time through an in-place
 * editor. The Link passes dataset events to the grid: they refresh or close the editor, or have it
 * write its text. Typed text stays in editorText_ until writeEditor puts it in the field, and
 * closeEditor drops whatever was not written, so steps that must keep the text call writeEditor
 * first. A person's actions enter through the User methods, which run inside userAction, and Paint
 * records the visible cells on the canvas.
 */
#include "host/forms/TDBGrid.h"

#include "host/data/Exceptions.h"
#include "host/forms/EditMask.h"
#include "host/forms/FieldLink.h"
#include "host/forms/TForm.h"
#include "host/forms/UserInterfacePort.h"

namespace {
constexpr int kRowHeight = 18;
constexpr int kIndicatorWidth = 12;
constexpr int kCharWidth = 7;
}  // namespace

// The grid's observer on its data source; it holds a reference to the grid, which owns it.
class TDBGrid::Link : public TDataSetObserver {
 public:
  explicit Link(TDBGrid& grid) : grid_(grid) {}
  void dataSetStateChanged() override {
    const TDataSetState state = grid_.source_ ? grid_.source_->State() : TDataSetState::dsInactive;
    // Outside the edit and insert states there is no record to write to, so the editor closes and
    // unwritten text is dropped.
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert) grid_.closeEditor();
    grid_.Changed();
  }
  void dataSetDataChanged(TField* field) override {
    // A null field stands for a change wider than one field, which closes the editor. A change to
    // the field being edited only reloads the text and leaves the editor open.
    if (!field) {
      grid_.closeEditor();
    } else if (grid_.editorOpen_ && field == grid_.SelectedField()) {
      grid_.editorText_ = grid_.fieldText(*field, true);
      grid_.editorModified_ = false;
    }
    grid_.Changed();
  }
  // Moves text still in the editor into its field when the dataset asks for pending changes.
  void dataSetUpdateRecord() override { grid_.writeEditor(); }
  void observedDestroying(const void* observed) override {
    if (observed == grid_.source_) grid_.SetDataSource(nullptr);
  }
  bool dataSetFocusControl(TField& field) override {
    const int column = grid_.ColumnOfField(&field);
    // Hidden columns are not found by ColumnOfField, so a field shown only there is declined, as
    // it is when the grid cannot take the focus.
    if (column < 0 || !grid_.CanFocus()) return false;
    grid_.SetFocus();
    if (!grid_.Focused()) return false;
    if (column != grid_.selected_) grid_.changeColumn(column);
    return true;
  }

 private:
  TDBGrid& grid_;
};

TColumn::TColumn(TDBGrid& grid, QString fieldName) : FieldName(std::move(fieldName)), grid_(grid) {}

// The field is looked up by name on each call, so a column follows a change of dataset and may
// have no field at all.
TField* TColumn::Field() const {
  TClientDataSet* set = grid_.DataSet();
  return set ? set->FindField(FieldName) : nullptr;
}

TAlignment TColumn::TextAlignment() const {
  // The column's own setting wins, then the field's, then left.
  if (Alignment) return *Alignment;
  const TField* field = Field();
  return field ? field->Alignment : TAlignment::taLeftJustify;
}

QString TColumn::TitleCaption() const {
  if (!Title.Caption.isEmpty()) return Title.Caption;
  const TField* field = Field();
  return field ? (field->DisplayLabel.isEmpty() ? field->FieldName() : field->DisplayLabel)
               : FieldName;
}

int TColumn::Index() const {
  for (int i = 0; i < grid_.ColumnCount(); ++i)
    if (&grid_.Columns(i) == this) return i;
  return -1;
}

TDBGrid::TDBGrid(TForm& owner, QString name)
    : TControl(owner, std::move(name)), link_(std::make_unique<Link>(*this)) {
  SetColor(clWindow);
}

TDBGrid::~TDBGrid() {
  // The source must not keep a pointer to the link, which is destroyed with the grid.
  if (source_) source_->RemoveLink(link_.get());
}

void TDBGrid::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  if (source_) source_->RemoveLink(link_.get());
  source_ = source;
  if (source_) source_->AddLink(link_.get());
  // Closes without writing: the editor's text belonged to the previous source.
  closeEditor();
  Changed();
}

TColumn& TDBGrid::AddColumn(const QString& fieldName, const QString& title, bool readOnly) {
  columns_.push_back(std::make_unique<TColumn>(*this, fieldName));
  // The column lives on the heap, so this reference stays valid when later columns make the list
  // grow.
  TColumn& column = *columns_.back();
  column.Title.Caption = title;
  column.ReadOnly = readOnly;
  Changed();
  return column;
}

int TDBGrid::ColumnOfField(const TField* field) const {
  if (!field) return -1;
  for (int i = 0; i < ColumnCount(); ++i)
    if (columns_[i]->Visible && columns_[i]->Field() == field) return i;
  return -1;
}

void TDBGrid::SetOptions(TDBGridOptions options) {
  if (options == options_) return;
  options_ = options;
  if (!options_.testFlag(dgEditing)) closeEditor();
  Changed();
}

void TDBGrid::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  Changed();
}

TField* TDBGrid::SelectedField() const {
  return selected_ >= 0 && selected_ < ColumnCount() ? columns_[selected_]->Field() : nullptr;
}

void TDBGrid::SetSelectedIndex(int index) {
  if (index < 0 || index >= ColumnCount() || index == selected_) return;
  changeColumn(index);
}

void TDBGrid::SetSelectedField(TField* field) {
  const int column = ColumnOfField(field);
  if (column >= 0) SetSelectedIndex(column);
}

int TDBGrid::RowCount() const {
  const TClientDataSet* set = DataSet();
  if (!set || !set->Active()) return 0;
  // The record being inserted is not in RecordCount yet and gets an extra last row: with 5 records
  // the grid has 6 rows, and Row gives 5 for the new one.
  return set->RecordCount() + (set->State() == TDataSetState::dsInsert ? 1 : 0);
}

int TDBGrid::Row() const {
  const TClientDataSet* set = DataSet();
  if (!set || !set->Active()) return -1;
  if (set->State() == TDataSetState::dsInsert) return set->RecordCount();
  // RecNo counts from 1 and grid rows from 0.
  return set->RecNo() - 1;
}

QString TDBGrid::fieldText(TField& field, bool forEditing) const {
  const rqm::EditMask mask(field.EditMask);
  // The mask formats the value unless the field has its own OnGetText, which then decides the
  // text.
  if (!mask.isEmpty() && !field.OnGetText) return mask.format(field.AsString());
  return forEditing ? field.Text() : field.DisplayText();
}

QString TDBGrid::CellText(int row, int column) const {
  TClientDataSet* set = DataSet();
  if (!set || column < 0 || column >= ColumnCount()) return {};
  TField* field = columns_[column]->Field();
  if (!field) return {};
  // The cell being edited shows what was typed, which the field does not hold yet.
  if (row == Row() && editorOpen_ && column == selected_) return editorText_;
  if (set->State() == TDataSetState::dsInsert && row == set->RecordCount())
    return fieldText(*field, false);
  if (row == Row()) return fieldText(*field, false);
  QString text;
  // Other rows are read through ReadRecord, and the text is taken inside its callback, while the
  // field stands on that record.
  set->ReadRecord(row, [&] { text = fieldText(*field, false); });
  return text;
}

int TDBGrid::columnWidth(int column) const {
  const TColumn& c = *columns_[column];
  if (c.Width > 0) return c.Width;
  const TField* field = c.Field();
  int chars = field ? (field->DisplayWidth > 0 ? field->DisplayWidth : field->Size()) : 10;
  if (chars <= 0) chars = 12;
  // A width of 20 characters gives 20 * 7 + 4 = 144 pixels; 3 characters would give 25 and are
  // raised to 40.
  return qMax(40, chars * kCharWidth + 4);
}

TRect TDBGrid::CellRect(int row, int column) const {
  int left = options_.testFlag(dgIndicator) ? kIndicatorWidth : 0;
  const int known = qMin(column, ColumnCount());
  for (int c = 0; c < known; ++c)
    if (columns_[c]->Visible) left += columnWidth(c);
  // With titles shown, row 2 starts at 18 + 2 * 18 = 54 and ends at 72.
  const int top = (options_.testFlag(dgTitles) ? kRowHeight : 0) + row * kRowHeight;
  // A column the grid does not have (none declared yet) has no width.
  const int width = column >= 0 && column < ColumnCount() ? columnWidth(column) : 0;
  return TRect{left, top, left + width, top + kRowHeight};
}

void TDBGrid::DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn& column,
                                    TGridDrawState state) {
  TField* field = column.Field();
  const bool selected = state.testFlag(gdSelected);
  // Brush and font are set before FillRect and TextRect because the canvas stores them with each
  // operation.
  canvas_.Brush.Color = selected ? clHighlight : Color();
  canvas_.Font = Font();
  canvas_.Font.Color = selected ? clHighlightText : Font().Color;
  canvas_.FillRect(rect);
  // With dgRowSelect every cell of the row is selected, so the column is compared too; otherwise
  // the editor's text would appear in all of them.
  const QString text = editorOpen_ && selected && dataCol == selected_ && field
                           ? editorText_
                           : (field ? fieldText(*field, false) : QString());
  canvas_.TextRect(rect, rect.Left + 2, rect.Top + 2, text);
}

// Records the cells anew on a cleared canvas, so a closed dataset leaves it empty. A negative
// rowCount paints to the last row; otherwise the range is cut to the rows there are: firstRow 10
// and rowCount 5 in a grid of 12 rows paint rows 10 and 11.
void TDBGrid::Paint(int firstRow, int rowCount) {
  canvas_.Clear();
  canvas_.Font = Font();
  TClientDataSet* set = DataSet();
  if (!set || !set->Active()) return;
  const int current = Row();
  const bool inserting = set->State() == TDataSetState::dsInsert;
  auto paintRow = [&](int row) {
    for (int c = 0; c < ColumnCount(); ++c) {
      TColumn& column = *columns_[c];
      if (!column.Visible) continue;
      TGridDrawState state;
      if (row == current && (c == selected_ || options_.testFlag(dgRowSelect))) {
        state |= gdSelected;
        if (Focused()) state |= gdFocused;
      }
      const TRect rect = CellRect(row, c);
      // Text drawn up to EndCell carries this cell and alignment, whether it comes from the
      // default drawing or from the handler.
      canvas_.BeginCell(rect, column.TextAlignment());
      if (DefaultDrawing) DefaultDrawColumnCell(rect, c, column, state);
      // Runs after the default drawing, so the handler's operations land on top of it.
      if (OnDrawColumnCell) OnDrawColumnCell(this, rect, c, column, state);
      canvas_.EndCell();
    }
  };
  const int first = qMax(0, firstRow);
  const int end = rowCount < 0 ? RowCount() : qMin(RowCount(), first + rowCount);
  for (int row = first; row < end; ++row) {
    // The inserted and the current row are painted from the fields as they stand, unposted changes
    // included; the others need ReadRecord.
    if (inserting && row == set->RecordCount())
      paintRow(row);
    else if (row == current && !inserting)
      paintRow(row);
    else
      set->ReadRecord(row, [&] { paintRow(row); });
  }
}

bool TDBGrid::canEditCell() const {
  if (!options_.testFlag(dgEditing) || readOnly_) return false;
  if (selected_ < 0 || selected_ >= ColumnCount() || columns_[selected_]->ReadOnly) return false;
  const TField* field = SelectedField();
  const TClientDataSet* set = DataSet();
  return field && !field->ReadOnly && set && set->Active();
}

// Also serves to start over: calling it on an open editor puts the field's text back and marks it
// all selected, so the next key replaces it.
void TDBGrid::openEditor() {
  TField* field = SelectedField();
  editorText_ = field ? fieldText(*field, true) : QString();
  editorOpen_ = true;
  editorModified_ = false;
  editorAllSelected_ = true;
  Changed();
}

void TDBGrid::closeEditor() {
  if (!editorOpen_) return;
  editorOpen_ = false;
  editorModified_ = false;
  editorText_.clear();
  Changed();
}

// Writes only modified text, and only in the edit or insert state. If SetText throws, the
// exception leaves through the caller, so changeColumn and moveToRow stay where they were.
void TDBGrid::writeEditor() {
  if (!editorOpen_ || !editorModified_) return;
  TField* field = SelectedField();
  const TDataSetState state = source_ ? source_->State() : TDataSetState::dsInactive;
  if (!field || (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)) return;
  const rqm::EditMask mask(field->EditMask);
  // The copy keeps the typed text intact should the write notify the link, which may reload
  // editorText_.
  const QString text = editorText_;
  field->SetText(mask.isEmpty() ? text : mask.storedValue(text));
  editorModified_ = false;
}

void TDBGrid::changeColumn(int index) {
  // Must come before selected_ changes, since writeEditor finds its field through it. OnColExit
  // still sees the old column and OnColEnter the new one.
  writeEditor();
  closeEditor();
  if (OnColExit) OnColExit(this);
  selected_ = index;
  Changed();
  if (OnColEnter) OnColEnter(this);
}

void TDBGrid::moveToRow(int row) {
  TClientDataSet* set = DataSet();
  if (!set || !set->Active() || row == Row()) return;
  // The text goes into the record it was typed in before the dataset leaves it.
  writeEditor();
  // While inserting, rows from RecordCount on have no stored record to move to.
  if (set->State() == TDataSetState::dsInsert && row >= set->RecordCount()) return;
  rqm::moveToRecord(*set, row);
  closeEditor();
}

void TDBGrid::tab() {
  // Hidden columns are skipped: from column 0 with column 1 hidden, Tab goes to column 2. After
  // the last visible column it continues at the first visible one of the next row.
  int next = selected_ + 1;
  while (next < ColumnCount() && !columns_[next]->Visible)
    ++next;
  if (next < ColumnCount()) {
    changeColumn(next);
    return;
  }
  TClientDataSet* set = DataSet();
  if (!set || !set->Active()) return;
  const int row = Row();
  // On the last record, or on a row being inserted, Tab stays where it is.
  if (row + 1 >= set->RecordCount()) return;
  int first = 0;
  while (first < ColumnCount() && !columns_[first]->Visible)
    ++first;
  // Changing the column first writes the pending text while the dataset is still on the old row.
  if (first != selected_ && first < ColumnCount()) changeColumn(first);
  moveToRow(row + 1);
}

void TDBGrid::typeKey(QChar key) {
  if (OnKeyPress) OnKeyPress(this, key);
  // A null key does nothing, whether typed or left so by the handler.
  if (key.isNull()) return;
  if (key == rqm::keys::Escape) {
    // Escape works in two steps: the first restores the field's text, and the next, with nothing
    // modified, cancels the dataset's edit.
    if (editorOpen_ && editorModified_) {
      openEditor();
    } else if (TClientDataSet* set = DataSet(); set && set->Active()) {
      set->Cancel();
    }
    return;
  }
  if (key == rqm::keys::Tab) {
    if (options_.testFlag(dgTabs)) tab();
    return;
  }
  if (key == rqm::keys::Enter) {
    writeEditor();
    closeEditor();
    return;
  }
  // Control characters other than Backspace never reach the text.
  if (key != rqm::keys::Backspace && key.unicode() < 32) return;
  if (!canEditCell()) return;
  TField* field = SelectedField();
  if (key != rqm::keys::Backspace && !rqm::isValidCharFor(*field, key)) return;
  if (!editorOpen_) {
    // Edit comes before openEditor: a record-wide notification raised by it would close an editor
    // opened earlier, and a refusal leaves the cell unopened.
    if (!source_->Edit()) return;
    openEditor();
  }
  const rqm::EditMask mask(field->EditMask);
  QString text = editorText_;
  if (!mask.isEmpty()) {
    // The mask works on the local copy, so a refused key leaves editorText_ as it was.
    if (!mask.type(text, key, editorAllSelected_)) return;
  } else if (key == rqm::keys::Backspace) {
    if (editorAllSelected_)
      text.clear();
    else
      text.chop(1);
  } else {
    // Clearing the selected text before the length check lets a key replace the content of a full
    // field. Without a selection, a field of size 5 holding 5 characters ignores the sixth.
    if (editorAllSelected_) text.clear();
    if (field->DataType() == TFieldType::ftString && field->Size() > 0 &&
        rqm::characterCount(text) >= field->Size())
      return;
    text += key;
  }
  editorAllSelected_ = false;
  editorText_ = text;
  editorModified_ = true;
  Changed();
}

void TDBGrid::DoExit() {
  // Written before the base class raises OnExit, so the handler finds the new value in the field.
  // An exception here skips both the closing and the handler.
  writeEditor();
  closeEditor();
  TControl::DoExit();
}

bool TDBGrid::UserSelectCell(int row, int column) {
  return userAction(
      [&] {
        // An index of -1 leaves that axis alone, which UserSelectColumn and UserSelectRow rely on.
        // The column goes first, so pending text is written in the row being left.
        if (column >= 0 && column < ColumnCount() && column != selected_) changeColumn(column);
        if (row >= 0) moveToRow(row);
      },
      true);
}

bool TDBGrid::UserSelectColumn(int column) {
  return UserSelectCell(-1, column);
}

bool TDBGrid::UserSelectRow(int row) {
  return UserSelectCell(row, -1);
}

bool TDBGrid::UserTab() {
  return userAction([&] { tab(); }, true);
}

bool TDBGrid::UserType(const QString& text) {
  return userAction(
      [&] {
        // All characters belong to one action, so an exception at one key drops the rest of the
        // text.
        for (const QChar c : text)
          typeKey(c);
      },
      true);
}

bool TDBGrid::UserEditButtonClick() {
  // Tested before userAction, so a column without the button does not pull the focus to the grid.
  if (selected_ < 0 || selected_ >= ColumnCount() ||
      columns_[selected_]->ButtonStyle != TColumnButtonStyle::cbsEllipsis)
    return false;
  return userAction(
      [&] {
        if (OnEditButtonClick) OnEditButtonClick(this);
      },
      true);
}

bool TDBGrid::UserDblClick() {
  return userAction(
      [&] {
        if (OnDblClick) OnDblClick(this);
      },
      true);
}

bool TDBGrid::UserInsertRow() {
  return userAction(
      [&] {
        // Refusing inside the action ends it quietly, so the result does not tell whether a row
        // was added.
        if (!options_.testFlag(dgEditing) || readOnly_) return;
        if (TClientDataSet* set = DataSet(); set && set->Active()) {
          // Saves the typed text to the current record before Insert moves to a new one.
          writeEditor();
          set->Insert();
        }
      },
      true);
}

bool TDBGrid::UserAppendRow() {
  return userAction(
      [&] {
        if (!options_.testFlag(dgEditing) || readOnly_) return;
        if (TClientDataSet* set = DataSet(); set && set->Active()) {
          writeEditor();
          set->Append();
        }
      },
      true);
}

bool TDBGrid::UserDeleteRow() {
  return userAction(
      [&] {
        TClientDataSet* set = DataSet();
        // Deleting depends on readOnly_ and not on dgEditing, unlike inserting and appending.
        if (!set || !set->Active() || readOnly_ || set->IsEmpty()) return;
        // With dgConfirmDelete the person is asked first, and a no leaves the record and the open
        // editor untouched.
        if (options_.testFlag(dgConfirmDelete) &&
            !rqm::userInterface().askYesNo(QStringLiteral("Excluir o registro?")))
          return;
        set->Delete();
      },
      true);
}

bool TDBGrid::UserEscape() {
  // Goes through typeKey like any other key, so OnKeyPress sees it first.
  return UserType(QString(rqm::keys::Escape));
}
