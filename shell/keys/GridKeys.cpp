/*
 * Translates a GridKey into User calls on a TDBGrid, working from the grid's current row, column
 * and options. A key that arrives as text goes through gridKeyNamed first; takeGridKey then acts
 * on it, moving rows and columns through two helpers that work out the target before they select
 * it.
 */
#include "shell/keys/GridKeys.h"

#include "host/forms/TDBGrid.h"

namespace rqm::keyboard {

namespace {

// The target is held to the existing rows, so callers may overshoot: with 10 rows, 20 down from
// row 3 selects row 9, and from row 9 nothing is called.
void moveRows(TDBGrid& grid, int delta) {
  const int row = grid.Row();
  const int target = qBound(0, row + delta, grid.RowCount() - 1);
  if (target != row && target >= 0) grid.UserSelectRow(target);
}

void moveColumn(TDBGrid& grid, int delta) {
  // Hidden columns are stepped over in the direction of the move: with column 2 of 0 to 3 hidden,
  // Right from 1 selects 3. When the steps run past either end, the selection stays.
  int column = grid.SelectedIndex() + delta;
  while (column >= 0 && column < grid.ColumnCount() && !grid.Columns(column).Visible)
    column += delta;
  if (column >= 0 && column < grid.ColumnCount()) grid.UserSelectColumn(column);
}

}  // namespace

// The match is exact, case included: "up" finds nothing. A new GridKey needs an entry here before
// it can be asked for by name.
std::optional<GridKey> gridKeyNamed(const QString& name) {
  static const std::pair<const char*, GridKey> names[] = {
      {"Up", GridKey::Up},         {"Down", GridKey::Down},
      {"PageUp", GridKey::PageUp}, {"PageDown", GridKey::PageDown},
      {"Home", GridKey::Home},     {"End", GridKey::End},
      {"Left", GridKey::Left},     {"Right", GridKey::Right},
      {"Tab", GridKey::Tab},       {"BackTab", GridKey::BackTab},
      {"Insert", GridKey::Insert}, {"CellButton", GridKey::CellButton}};
  for (const auto& [text, key] : names)
    if (name == QLatin1String(text)) return key;
  return std::nullopt;
}

void takeGridKey(TDBGrid& grid, GridKey key, bool ctrl, int pageRows) {
  switch (key) {
    case GridKey::Up:
      moveRows(grid, -1);
      break;
    case GridKey::Down:
      // With 5 rows, Down on row 3 selects row 4; on row 4 it appends, provided the grid has
      // dgEditing and is not read-only.
      if (grid.Row() + 1 < grid.RowCount())
        moveRows(grid, 1);
      else if (grid.Options().testFlag(dgEditing) && !grid.ReadOnly())
        grid.UserAppendRow();
      break;
    case GridKey::PageUp:
      moveRows(grid, -pageRows);
      break;
    case GridKey::PageDown:
      moveRows(grid, pageRows);
      break;
    case GridKey::Home:
      // A step of RowCount reaches the first row from anywhere, since moveRows cuts off the
      // excess.
      if (ctrl)
        moveRows(grid, -grid.RowCount());
      else
        moveColumn(grid, -grid.SelectedIndex());
      break;
    case GridKey::End:
      if (ctrl) moveRows(grid, grid.RowCount());
      break;
    case GridKey::Left:
    case GridKey::BackTab:
      moveColumn(grid, -1);
      break;
    case GridKey::Right:
      moveColumn(grid, 1);
      break;
    case GridKey::Tab:
      grid.UserTab();
      break;
    case GridKey::Insert:
      grid.UserInsertRow();
      break;
    case GridKey::CellButton:
      grid.UserEditButtonClick();
      break;
  }
}

}  // namespace rqm::keyboard
