/*
 * Translates key names into the grid's User operations, working out row and column targets here
 * first. A known key counts as taken even when it moves nothing, such as Up on the first row. Only
 * an unknown name gives false.
 */
#include "web/session/GridKeys.h"

#include "host/forms/TDBGrid.h"

namespace rqm::web {

namespace {

void moveRows(TDBGrid& grid, int delta) {
  const int row = grid.Row();
  // Held to the existing rows: with 10 rows, 5 down from row 7 gives 9, not 12.
  const int target = qBound(0, row + delta, grid.RowCount() - 1);
  if (target != row && target >= 0) grid.UserSelectRow(target);
}

void moveColumn(TDBGrid& grid, int delta) {
  int column = grid.SelectedIndex() + delta;
  // Hidden columns are stepped over in the direction of travel: with column 1 hidden, Right goes
  // from 0 to 2. Running off either side selects nothing.
  while (column >= 0 && column < grid.ColumnCount() && !grid.Columns(column).Visible)
    column += delta;
  if (column >= 0 && column < grid.ColumnCount()) grid.UserSelectColumn(column);
}

}  // namespace

bool gridKey(TDBGrid& grid, const GridViewport& viewport, const QString& key, bool ctrl) {
  if (key == QLatin1String("Up")) {
    moveRows(grid, -1);
  } else if (key == QLatin1String("Down")) {
    // On the last row Down adds a row, but only where the grid may be edited.
    if (grid.Row() + 1 < grid.RowCount())
      moveRows(grid, 1);
    else if (grid.Options().testFlag(dgEditing) && !grid.ReadOnly())
      grid.UserAppendRow();
  } else if (key == QLatin1String("PageUp")) {
    moveRows(grid, -viewport.count);
  } else if (key == QLatin1String("PageDown")) {
    moveRows(grid, viewport.count);
  } else if (key == QLatin1String("Home")) {
    // A jump by the full row count overshoots on purpose; moveRows() stops it at the first row.
    if (ctrl)
      moveRows(grid, -grid.RowCount());
    else
      moveColumn(grid, -grid.SelectedIndex());
  } else if (key == QLatin1String("End")) {
    if (ctrl) moveRows(grid, grid.RowCount());
  } else if (key == QLatin1String("Left") || key == QLatin1String("BackTab")) {
    moveColumn(grid, -1);
  } else if (key == QLatin1String("Right")) {
    moveColumn(grid, 1);
  } else if (key == QLatin1String("Tab")) {
    grid.UserTab();
  } else if (key == QLatin1String("Insert")) {
    grid.UserInsertRow();
  } else if (key == QLatin1String("CellButton")) {
    grid.UserEditButtonClick();
  } else {
    return false;
  }
  return true;
}

}  // namespace rqm::web
