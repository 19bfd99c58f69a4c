// What a key does to a grid of the control model, decided once for the desktop's grid widget
// and the web page's grid: arrows, pages, Home and End, Tab, Insert and the cell's button.
#pragma once

#include <QString>
#include <optional>

class TDBGrid;

namespace rqm::keyboard {

enum class GridKey {
  Up,
  Down,
  PageUp,
  PageDown,
  Home,
  End,
  Left,
  Right,
  Tab,
  BackTab,
  Insert,
  CellButton
};

// The key the web page names ("Up", "PageDown", "CellButton" ...); none for another name.
std::optional<GridKey> gridKeyNamed(const QString& name);

// Takes `key` as the desktop's grid does: Down past the last row appends one where the grid may
// be edited, Ctrl+Home and Ctrl+End go to the first and last row, Home to the first column,
// Tab through the model (UserTab), Shift+Tab one column back. `pageRows` is how many rows
// PageUp and PageDown move (the rows in sight).
void takeGridKey(TDBGrid& grid, GridKey key, bool ctrl, int pageRows);

}  // namespace rqm::keyboard
