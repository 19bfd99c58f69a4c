/*
 * Adds grid columns in table order, setting each width after AddColumn, even the default 0.
 */
#include "host/forms/FormLayout.h"

#include "host/forms/TDBGrid.h"

namespace rqm::layout {

void columns(TDBGrid& grid, std::initializer_list<Column> columns) {
  for (const Column& c : columns) {
    TColumn& column = grid.AddColumn(c.field, c.title, c.readOnly);
    column.Width = c.width;
  }
}

}  // namespace rqm::layout
