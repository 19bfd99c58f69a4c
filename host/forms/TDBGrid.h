// The data-aware grid: one row per record, one column per chosen field.
#pragma once

#include <QFlags>
#include <QList>
#include <memory>
#include <optional>

#include "host/data/TDataSource.h"
#include "host/forms/TCanvas.h"
#include "host/forms/TControl.h"

enum TGridOption {
  dgEditing = 0x1,
  dgAlwaysShowEditor = 0x2,
  dgTitles = 0x4,
  dgIndicator = 0x8,
  dgColumnResize = 0x10,
  dgColLines = 0x20,
  dgRowLines = 0x40,
  dgTabs = 0x80,
  dgRowSelect = 0x100,
  dgAlwaysShowSelection = 0x200,
  dgConfirmDelete = 0x400,
  dgCancelOnExit = 0x800,
};
Q_DECLARE_FLAGS(TDBGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

enum TGridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

class TDBGrid;

struct TColumnTitle {
  QString Caption;  // empty: the field's display label
  TFont Font;
};

class TColumn {
 public:
  TColumn(TDBGrid& grid, QString fieldName);
  TDBGrid& Grid() const { return grid_; }
  QString FieldName;
  TColumnTitle Title;
  bool ReadOnly = false;
  bool Visible = true;
  int Width = 0;  // pixels; 0 for the field's display width
  TColumnButtonStyle ButtonStyle = TColumnButtonStyle::cbsAuto;
  std::optional<TAlignment> Alignment;  // none: the field's
  TAlignment TextAlignment() const;
  TField* Field() const;
  QString TitleCaption() const;
  int Index() const;

 private:
  TDBGrid& grid_;
};

using TDrawColumnCellEvent = std::function<void(TObject* Sender, const TRect& Rect, int DataCol,
                                                TColumn& Column, TGridDrawState State)>;

class TDBGrid : public TControl {
 public:
  TDBGrid(TForm& owner, QString name);
  ~TDBGrid() override;

  TDataSource* DataSource() const { return source_; }
  void SetDataSource(TDataSource* source);
  TClientDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }

  TColumn& AddColumn(const QString& fieldName, const QString& title = {}, bool readOnly = false);
  int ColumnCount() const { return int(columns_.size()); }
  TColumn& Columns(int index) const { return *columns_.at(index); }
  int ColumnOfField(const TField* field) const;

  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions options);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  bool DefaultDrawing = true;

  // The selected column. Changing it from code raises OnColExit and OnColEnter too.
  int SelectedIndex() const { return selected_; }
  void SetSelectedIndex(int index);
  TField* SelectedField() const;
  void SetSelectedField(TField* field);

  // Rows: one per stored record; while inserting, the new record is shown as the last row.
  int RowCount() const;
  int Row() const;  // the current record's row, or -1
  QString CellText(int row, int column) const;
  bool EditorMode() const { return editorOpen_; }
  QString EditorText() const { return editorText_; }

  // Drawing: Paint records every cell on the canvas (default drawing, then OnDrawColumnCell
  // with the fields reading that cell's record); the view replays Canvas().Ops().
  TCanvas& Canvas() { return canvas_; }
  // Paints the rows from `firstRow` on, `rowCount` of them (-1: to the last); a view paints the
  // rows it shows.
  void Paint(int firstRow = 0, int rowCount = -1);
  TRect CellRect(int row, int column) const;
  void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn& column, TGridDrawState state);

  bool AcceptsFocus() const override { return true; }
  // Leaving the grid writes the open cell into its field, then runs OnExit.
  void DoExit() override;

  // What a person does. Each focuses the grid first.
  bool UserSelectCell(int row, int column);
  bool UserSelectColumn(int column);
  bool UserSelectRow(int row);
  bool UserTab();  // next column; past the last column, the first of the next row
  // Types into the selected cell: each character through OnKeyPress; the first character of a
  // cell not being edited replaces its text; a browsing record set is asked to Edit first.
  // Tab moves to the next cell, Enter writes the cell into its field, Escape undoes.
  bool UserType(const QString& text);
  bool UserEditButtonClick();
  bool UserInsertRow();
  bool UserAppendRow();
  bool UserDeleteRow();  // asks first with dgConfirmDelete
  bool UserEscape();
  bool UserDblClick();  // a double click on the current row

  TNotifyEvent OnColEnter, OnColExit, OnEditButtonClick, OnDblClick;
  TDrawColumnCellEvent OnDrawColumnCell;
  TKeyPressEvent OnKeyPress;

 private:
  class Link;
  friend class Link;
  bool canEditCell() const;
  void typeKey(QChar key);
  void openEditor();
  void closeEditor();
  void writeEditor();
  void changeColumn(int index);
  void moveToRow(int row);
  void tab();
  QString fieldText(TField& field, bool forEditing) const;
  int columnWidth(int column) const;

  TDataSource* source_ = nullptr;
  std::unique_ptr<Link> link_;
  std::vector<std::unique_ptr<TColumn>> columns_;
  TDBGridOptions options_ = dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                            dgTabs | dgConfirmDelete | dgCancelOnExit | dgEditing;
  bool readOnly_ = false;
  int selected_ = 0;
  bool editorOpen_ = false;
  bool editorModified_ = false;
  bool editorAllSelected_ = false;
  QString editorText_;
  TCanvas canvas_;
};
