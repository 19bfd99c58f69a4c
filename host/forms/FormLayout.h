// What a line of a form's layout table may say about a control: its cell, caption, colour, the
// field it shows, its state as built. A form declares each control with TForm::Declare and a
// list of these; an attribute the control cannot take fails to compile.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

#include "host/data/TDataSource.h"
#include "host/forms/Graphics.h"
#include "host/forms/Menus.h"
#include "host/forms/TControl.h"

class TDBGrid;
class TColumn;

namespace rqm::layout {

// The cell in the parent's grid of rows and columns.
struct At {
  int row;
  int column;
  int rowSpan = 1;
  int columnSpan = 1;
};
// The caption (named so, not Caption, because forms have a Caption of their own).
struct Label {
  QString text;
};
struct Hint {
  QString text;
};
struct Color {
  TColor color;
};
// The field a data-aware control shows.
struct Field {
  TDataSource* source;
  QString name;
};
// The data source a grid, navigator or search button shows.
struct Source {
  TDataSource* source;
};
struct Size {
  int width = 0;
  int height = 0;
};
struct Glyph {
  QString name;
  int count = 1;  // 2: a second image for the pressed state
};
struct ShortCut {
  QString keys;
};
struct MaxLength {
  int length;
};
// A menu item's place among its parent's items (0-based).
struct Position {
  int index;
};
struct Font {
  QString name;
  int size = 8;
};

// The control a search button stands beside, and what its search shows.
struct Associate {
  TControl* control;
};
struct Search {
  QString title;
  QString emptyError;  // shown instead of the search when there are no rows
};
struct Items {
  QStringList items;
  int columns = 1;  // radio groups: buttons per row
};

// The state as built, where it differs from the control's default.
inline constexpr struct DisabledTag {
} Disabled;
inline constexpr struct HiddenTag {
} Hidden;
inline constexpr struct ReadOnlyTag {
} ReadOnly;
inline constexpr struct BoldTag {
} Bold;
inline constexpr struct NoHintsTag {
} NoHints;
inline constexpr struct CheckedTag {
} Checked;

template <class T>
void apply(T& c, const At& a) {
  c.SetCell(a.row, a.column, a.rowSpan, a.columnSpan);
}
template <class T>
void apply(T& c, TAlign align) {
  c.SetAlign(align);
}
template <class T>
void apply(T& c, const Label& a) {
  c.SetCaption(a.text);
}
template <class T>
void apply(T& c, const Hint& a) {
  c.SetHint(a.text);
}
template <class T>
void apply(T& c, const Color& a) {
  c.SetColor(a.color);
}
template <class T>
requires requires(T& t) {
  t.SetDataField(QString());
}
void apply(T& c, const Field& a) {
  c.SetDataSource(a.source);
  c.SetDataField(a.name);
}
template <class T>
requires requires(T& t) {
  t.SetDataSource(nullptr);
}
void apply(T& c, const Source& a) {
  c.SetDataSource(a.source);
}
template <class T>
requires requires(T& t) {
  t.DataSource = nullptr;
}
void apply(T& c, const Source& a) {
  c.DataSource = a.source;
}
template <class T>
void apply(T& c, const Size& a) {
  c.SetSize(a.width, a.height);
}
template <class T>
void apply(T& c, const Glyph& a) {
  c.SetGlyph(a.name);
  c.NumGlyphs = a.count;
}
template <class T>
void apply(T& c, const ShortCut& a) {
  c.SetShortCut(a.keys);
}
template <class T>
void apply(T& c, const MaxLength& a) {
  c.SetMaxLength(a.length);
}
inline void apply(TMenuItem& item, const Position& a) {
  if (TMenuItem* parent = item.Parent()) {
    parent->Remove(&item);
    parent->Insert(a.index, &item);
  }
}
template <class T>
void apply(T& c, const Font& a) {
  TFont font = c.Font();
  font.Name = a.name;
  font.Size = a.size;
  c.SetFont(font);
}
template <class T>
void apply(T& c, const Items& a) {
  c.SetItems(a.items);
  if constexpr (requires { c.Columns = a.columns; }) c.Columns = a.columns;
}
template <class T>
void apply(T& c, DisabledTag) {
  c.SetEnabled(false);
}
template <class T>
void apply(T& c, HiddenTag) {
  c.SetVisible(false);
}
template <class T>
void apply(T& c, ReadOnlyTag) {
  c.SetReadOnly(true);
}
template <class T>
void apply(T& c, BoldTag) {
  TFont font = c.Font();
  font.Bold = true;
  c.SetFont(font);
}
template <class T>
void apply(T& c, NoHintsTag) {
  c.SetShowHint(false);
}
template <class T>
void apply(T& c, CheckedTag) {
  c.SetChecked(true);
}
template <class T>
void apply(T& c, const Associate& a) {
  c.Associate = a.control;
}
template <class T>
void apply(T& c, const Search& a) {
  c.Title = a.title;
  c.EmptyError = a.emptyError;
}

// One column of a grid's table: the field, its title (empty: the field's label), and whether it
// takes typing.
struct Column {
  QString field;
  QString title = {};
  bool readOnly = false;
  int width = 0;
};
void columns(TDBGrid& grid, std::initializer_list<Column> columns);

}  // namespace rqm::layout
