// What the page is told of a form: its declaration (controls, parents, cells, menus), once, and
// the state a person sees of each control and menu item, as JSON values the page renders.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class TComponent;
class TControl;
class TForm;
class TMenuItem;
class TDBGrid;

namespace rqm::web {

// The rows of a grid the page shows: it tells how many fit, the session keeps the first one
// following the current row, as the desktop's grid does.
struct GridViewport {
  int first = 0;
  int count = 12;
};

// The kind name the page builds a control of ("edit", "grid", "pages" ...).
QString kindOf(const TControl& control);

// The form's structure: every control with its kind, parent, alignment, cell and size, in
// declaration order, and the main menu's tree.
QJsonObject formDeclaration(const TForm& form);

// What a person sees of a control now; `viewport` for grids.
QJsonObject controlState(TControl& control, GridViewport* viewport);
QJsonObject menuItemState(const TMenuItem& item);

// The colour as the page paints it ("#rrggbb"); system colours in the desktop's light palette.
QString cssColor(quint32 color);

}  // namespace rqm::web
