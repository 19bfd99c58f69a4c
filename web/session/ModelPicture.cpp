/*
 * Turns live form controls into JSON in two layers: a declaration of the structure (names, kinds,
 * parents, cells, menu tree) and a state for what varies (texts, flags, fonts, items). Both layers
 * choose a control's keys by dynamic_cast, so a new control class needs its place in kindOf and a
 * matching branch in controlState. Grids go further: gridState moves the caller's viewport to the
 * current row, has the grid paint those rows and sends the recorded canvas operations. Many keys
 * are left out when they hold the default, so a reader has to take absence as the default.
 */
#include "web/session/ModelPicture.h"

#include "host/data/TField.h"
#include "host/forms/Captions.h"
#include "host/forms/DBCtrls.h"
#include "host/forms/DateEdit.h"
#include "host/forms/Menus.h"
#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TCheckBox.h"
#include "host/forms/TComboBox.h"
#include "host/forms/TDBGrid.h"
#include "host/forms/TDBNavigator.h"
#include "host/forms/TForm.h"
#include "host/forms/TImage.h"
#include "host/forms/TLabel.h"
#include "host/forms/TPageControl.h"
#include "host/forms/TPanel.h"
#include "host/forms/TRadioGroup.h"

namespace rqm::web {

namespace {

QString alignName(TAlign align) {
  switch (align) {
    case TAlign::alTop:
      return QStringLiteral("top");
    case TAlign::alBottom:
      return QStringLiteral("bottom");
    case TAlign::alLeft:
      return QStringLiteral("left");
    case TAlign::alRight:
      return QStringLiteral("right");
    case TAlign::alClient:
      return QStringLiteral("client");
    case TAlign::alNone:
      break;
  }
  return QStringLiteral("none");
}

// Only what differs from a default-constructed font is written, so a plain font gives an empty
// object and controlState can drop the key altogether. A size of zero or less counts as unset.
QJsonObject fontJson(const TFont& font) {
  QJsonObject json;
  const TFont standard;
  if (font.Bold) json[QStringLiteral("bold")] = true;
  if (font.Italic) json[QStringLiteral("italic")] = true;
  if (font.Size != standard.Size && font.Size > 0) json[QStringLiteral("size")] = font.Size;
  if (font.Color != clWindowText) json[QStringLiteral("color")] = cssColor(font.Color);
  return json;
}

// The lamp column's title is the symbol character "4": a round mark, as on the desktop.
QString shownText(const QString& text, const TFont& font) {
  if (font.Charset == TFontCharset::SYMBOL_CHARSET && text == QLatin1String("4"))
    return QStringLiteral("\u25CF");
  return text;
}

// Only the vertical edges move by dy, the height scrolled away above the first shown row. With dy
// 34, a rectangle from top 51 to bottom 68 is sent as 17 to 34.
QJsonArray rectJson(const TRect& r, int dy) {
  return QJsonArray{r.Left, r.Top - dy, r.Right, r.Bottom - dy};
}

// The CSS text-align of a field's or column's alignment; empty for the left, the default.
QString textAlignName(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taRightJustify:
      return QStringLiteral("right");
    case TAlignment::taCenter:
      return QStringLiteral("center");
    case TAlignment::taLeftJustify:
      break;
  }
  return {};
}

// Six hex digits a pixel with no separator, in the order of Pixels: cssColor gives "#rrggbb" and
// mid(1) drops the "#". A bitmap of 2 by 1 gives 12 characters, so the reader needs the width and
// height sent beside it to cut the rows.
QString bitmapHex(const TBitmap& bitmap) {
  QString hex;
  hex.reserve(bitmap.Pixels.size() * 6);
  for (TColor pixel : bitmap.Pixels)
    hex += QStringView(cssColor(pixel)).mid(1);
  return hex;
}

// Characters an entry field is sized for: its field's display width, as the desktop sizes it.
int entryChars(const TControl& control) {
  if (dynamic_cast<const TDateEditPlus*>(&control)) return 10;
  const TField* field = nullptr;
  if (auto* edit = dynamic_cast<const TDBEdit*>(&control)) field = edit->Field();
  if (auto* combo = dynamic_cast<const TDBComboBox*>(&control)) field = combo->Field();
  // Zero means "no width in characters to tell", and formDeclaration then leaves the key out.
  // Unbound controls and fields that are not sized strings end here.
  if (!field || field->DataType() != TFieldType::ftString || field->Size() <= 0) return 0;
  // The display width wins over the field's size when it is set, and the result is held between 4
  // and 40. A string field of size 60 with no display width gives 40; one of size 2 gives 4.
  return qBound(4, field->DisplayWidth > 0 ? field->DisplayWidth : field->Size(), 40);
}

// Holds names and nesting only, recursing into items that have children. Captions, check marks and
// the enabled state come from menuItemState, to be matched by name.
QJsonArray menuTree(const TMenuItem& parent) {
  QJsonArray items;
  for (const TMenuItem* item : parent.ItemList()) {
    QJsonObject json{{QStringLiteral("name"), item->Name()}};
    if (item->IsSeparator()) json[QStringLiteral("separator")] = true;
    if (item->Count() > 0) json[QStringLiteral("items")] = menuTree(*item);
    items.append(json);
  }
  return items;
}

// Writes the scroll position back into `viewport`, so a caller that keeps the same object between
// calls keeps the grid where it was. It also runs the grid's painting, which makes asking for a
// grid's state more than a plain read.
void gridState(TDBGrid& grid, GridViewport& viewport, QJsonObject& json) {
  const int rows = grid.RowCount();
  const int row = grid.Row();
  viewport.count = qBound(1, viewport.count, 200);
  // Scrolls by the least that brings the current row into sight. With first 0, count 12 and row
  // 25, first becomes 25 - 12 + 1 = 14 and the row is the last one shown. A negative row leaves
  // the position as it was.
  if (row >= 0) {
    if (row < viewport.first)
      viewport.first = row;
    else if (row >= viewport.first + viewport.count)
      viewport.first = row - viewport.count + 1;
  }
  // Keeps the last page full after rows have gone: 20 rows and a count of 12 allow a first row of
  // 8 at most. With fewer rows than fit, the inner qMax turns the negative limit into 0.
  viewport.first = qBound(0, viewport.first, qMax(0, rows - viewport.count));
  QJsonArray columns;
  int right = 0;
  for (int c = 0; c < grid.ColumnCount(); ++c) {
    TColumn& column = grid.Columns(c);
    const TRect r = grid.CellRect(0, c);
    // The right edge of the rightmost visible column; hidden columns stay in the array, so that a
    // column's position there is still its index in the grid, but they do not widen it.
    if (column.Visible) right = qMax(right, r.Right);
    QJsonObject col{{QStringLiteral("title"), shownText(column.TitleCaption(), column.Title.Font)},
                    {QStringLiteral("left"), r.Left},
                    {QStringLiteral("width"), r.Width()},
                    {QStringLiteral("visible"), column.Visible}};
    if (column.ButtonStyle == TColumnButtonStyle::cbsEllipsis)
      col[QStringLiteral("ellipsis")] = true;
    columns.append(col);
  }
  const TRect first = grid.CellRect(0, 0);
  // The height of row 0 stands for all rows, and at least 1 is sent even when that cell is empty.
  const int rowHeight = qMax(1, first.Height());
  // Painted coordinates count from row 0 of the whole grid, so the rows scrolled away are taken
  // off each operation's vertical position. With first 14 and a row height of 17, dy is 238 and
  // row 14 lands where row 0 would stand.
  const int dy = viewport.first * rowHeight;
  try {
    // Has to come before Ops() is read below, and after the viewport is settled, as it is told
    // which rows to draw.
    grid.Paint(viewport.first, viewport.count);
  } catch (const std::exception&) {
    // A drawing handler that fails leaves the default drawing of what it reached.
  }
  QJsonArray ops;
  for (const CanvasOp& op : grid.Canvas().Ops()) {
    QJsonObject o;
    switch (op.kind) {
      case CanvasOp::Kind::FillRect:
        o = {{QStringLiteral("k"), QStringLiteral("fill")},
             {QStringLiteral("r"), rectJson(op.rect, dy)},
             {QStringLiteral("c"), cssColor(op.brush)}};
        break;
      case CanvasOp::Kind::TextRect:
      case CanvasOp::Kind::TextOut:
        o = {{QStringLiteral("k"), QStringLiteral("text")},
             {QStringLiteral("r"), rectJson(op.rect, dy)},
             {QStringLiteral("x"), op.x},
             {QStringLiteral("y"), op.y - dy},
             {QStringLiteral("t"), shownText(op.text, op.font)},
             {QStringLiteral("f"), fontJson(op.font)}};
        // Both text kinds share the form above; the mark tells text put at a point from text drawn
        // in a rectangle.
        if (op.kind == CanvasOp::Kind::TextOut) o[QStringLiteral("free")] = true;
        // A right-aligned or centred text stands against its cell's edges, as the desktop draws it.
        if (const QString align = textAlignName(op.alignment);
            !align.isEmpty() && op.cell.Width() > 0) {
          // The cell's rectangle goes along because the text's own one need not reach the cell's
          // edges. Left-aligned text, or an operation without a cell, is placed by x and y alone.
          o[QStringLiteral("a")] = align;
          o[QStringLiteral("cell")] = rectJson(op.cell, dy);
        }
        break;
      case CanvasOp::Kind::Draw:
        o = {{QStringLiteral("k"), QStringLiteral("image")},
             {QStringLiteral("x"), op.x},
             {QStringLiteral("y"), op.y - dy},
             {QStringLiteral("t"), op.text}};
        break;
    }
    ops.append(o);
  }
  const TClientDataSet* set = grid.DataSet();
  json[QStringLiteral("columns")] = columns;
  json[QStringLiteral("rowCount")] = rows;
  json[QStringLiteral("row")] = row;
  json[QStringLiteral("column")] = grid.SelectedIndex();
  json[QStringLiteral("first")] = viewport.first;
  json[QStringLiteral("count")] = viewport.count;
  json[QStringLiteral("top")] = first.Top;
  json[QStringLiteral("left")] = first.Left;
  json[QStringLiteral("rowHeight")] = rowHeight;
  json[QStringLiteral("right")] = right;
  json[QStringLiteral("titles")] = grid.Options().testFlag(dgTitles);
  json[QStringLiteral("indicator")] = grid.Options().testFlag(dgIndicator);
  // A grid without a data set counts as not inserting.
  json[QStringLiteral("inserting")] = set && set->State() == TDataSetState::dsInsert;
  json[QStringLiteral("editor")] = grid.EditorMode();
  if (grid.EditorMode()) json[QStringLiteral("editorText")] = grid.EditorText();
  json[QStringLiteral("ops")] = ops;
}

}  // namespace

// The first match wins, so the order matters: memos and combo boxes are edits too and have to be
// asked before TCustomEdit. TWinControl comes last as the catch for windowed controls with no kind
// of their own; what is left is "other".
QString kindOf(const TControl& control) {
  if (dynamic_cast<const TDBGrid*>(&control)) return QStringLiteral("grid");
  if (dynamic_cast<const TMemo*>(&control)) return QStringLiteral("memo");
  if (dynamic_cast<const TComboBox*>(&control)) return QStringLiteral("combo");
  if (dynamic_cast<const TCustomEdit*>(&control)) return QStringLiteral("edit");
  if (dynamic_cast<const TLabel*>(&control)) return QStringLiteral("label");
  if (dynamic_cast<const TCheckBox*>(&control)) return QStringLiteral("check");
  if (dynamic_cast<const TRadioButton*>(&control)) return QStringLiteral("radio");
  if (dynamic_cast<const TRadioGroup*>(&control)) return QStringLiteral("radiogroup");
  if (dynamic_cast<const TButtonFlat*>(&control)) return QStringLiteral("button");
  if (dynamic_cast<const TImage*>(&control)) return QStringLiteral("image");
  if (dynamic_cast<const TDBNavigator*>(&control)) return QStringLiteral("navigator");
  if (dynamic_cast<const TPageControl*>(&control)) return QStringLiteral("pages");
  if (dynamic_cast<const TTabSheet*>(&control)) return QStringLiteral("page");
  if (dynamic_cast<const TGroupBox*>(&control)) return QStringLiteral("groupbox");
  if (dynamic_cast<const TWinControl*>(&control)) return QStringLiteral("panel");
  return QStringLiteral("other");
}

// Components that are not controls are skipped, and the array follows the order of Components(). A
// control without a parent gets an empty parent name.
QJsonObject formDeclaration(const TForm& form) {
  QJsonArray controls;
  for (TComponent* component : form.Components()) {
    auto* control = dynamic_cast<TControl*>(component);
    if (!control) continue;
    const TLayoutCell& cell = control->Cell();
    QJsonObject json{
        {QStringLiteral("name"), control->Name()},
        {QStringLiteral("kind"), kindOf(*control)},
        {QStringLiteral("parent"), control->Parent() ? control->Parent()->Name() : QString()},
        {QStringLiteral("align"), alignName(control->Align())}};
    // A negative row means the control has no layout cell. The four numbers are row, column, row
    // span and column span, in that order.
    if (cell.Row >= 0)
      json[QStringLiteral("cell")] =
          QJsonArray{cell.Row, cell.Column, cell.RowSpan, cell.ColumnSpan};
    if (control->Width() > 0) json[QStringLiteral("width")] = control->Width();
    if (control->Height() > 0) json[QStringLiteral("height")] = control->Height();
    if (control->AcceptsFocus()) json[QStringLiteral("focusable")] = true;
    if (const int chars = entryChars(*control)) json[QStringLiteral("chars")] = chars;
    // Only bound edits have a field to take the alignment from; a left-aligned one is left out as
    // the default.
    if (auto* bound = dynamic_cast<const TDBEdit*>(control); bound && bound->Field())
      if (const QString align = textAlignName(bound->Field()->Alignment); !align.isEmpty())
        json[QStringLiteral("textAlign")] = align;
    if (auto* combo = dynamic_cast<const TComboBox*>(control))
      json[QStringLiteral("editable")] = combo->Style == TComboBoxStyle::csDropDown;
    // F4 and Alt+Down are the search's where one stands beside the control, else a combo
    // box's own list.
    for (TComponent* other : form.Components())
      if (auto* search = dynamic_cast<const TBtnPesquisa*>(other);
          search && search->Associate == control)
        json[QStringLiteral("search")] = search->Name();
    // A group with no column count set still needs one column to lay its buttons in.
    if (auto* group = dynamic_cast<const TRadioGroup*>(control))
      json[QStringLiteral("columns")] = qMax(1, group->Columns);
    controls.append(json);
  }
  QJsonObject json{{QStringLiteral("name"), form.Name()}, {QStringLiteral("controls"), controls}};
  if (form.Width > 0) json[QStringLiteral("width")] = form.Width;
  if (form.Height > 0) json[QStringLiteral("height")] = form.Height;
  if (TMainMenu* menu = form.Menu()) json[QStringLiteral("menu")] = menuTree(menu->Items());
  return json;
}

// The common keys come first, then those of the first class that matches. The tests follow the
// same order of kinds as kindOf where classes overlap, so that the state carries the keys its
// declared kind needs.
QJsonObject controlState(TControl& control, GridViewport* viewport) {
  QJsonObject json{{QStringLiteral("enabled"), control.Enabled()},
                   {QStringLiteral("visible"), control.Visible()},
                   {QStringLiteral("color"), cssColor(control.Color())}};
  if (control.ShowHint() && !control.Hint().isEmpty())
    json[QStringLiteral("hint")] = control.Hint();
  if (const QJsonObject font = fontJson(control.Font()); !font.isEmpty())
    json[QStringLiteral("font")] = font;
  if (control.Focused()) json[QStringLiteral("focused")] = true;
  // The marker is taken out of the shown caption; buttons and menu items send the marked position
  // separately as "accel".
  const QString caption = withoutAccelerator(control.Caption());
  if (auto* grid = dynamic_cast<TDBGrid*>(&control)) {
    // Without a viewport the grid is pictured from the default 12 rows, and the scroll position
    // found for it is lost when this call ends.
    GridViewport fallback;
    gridState(*grid, viewport ? *viewport : fallback, json);
  } else if (auto* edit = dynamic_cast<TCustomEdit*>(&control)) {
    json[QStringLiteral("text")] = edit->Text();
    json[QStringLiteral("readOnly")] = edit->ReadOnly();
    if (edit->AllSelected()) json[QStringLiteral("allSelected")] = true;
    // A combo box is nested in the edit branch because it has the edit's text as well as its own
    // list.
    if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
      json[QStringLiteral("items")] = QJsonArray::fromStringList(combo->Items());
      json[QStringLiteral("itemIndex")] = combo->ItemIndex();
    }
  } else if (auto* box = dynamic_cast<TCheckBox*>(&control)) {
    json[QStringLiteral("caption")] = caption;
    json[QStringLiteral("checked")] = box->Checked();
  } else if (auto* radio = dynamic_cast<TRadioButton*>(&control)) {
    json[QStringLiteral("caption")] = caption;
    json[QStringLiteral("checked")] = radio->Checked();
  } else if (auto* group = dynamic_cast<TRadioGroup*>(&control)) {
    json[QStringLiteral("caption")] = caption;
    QStringList items;
    for (const QString& item : group->Items())
      items.append(withoutAccelerator(item));
    json[QStringLiteral("items")] = QJsonArray::fromStringList(items);
    json[QStringLiteral("itemIndex")] = group->ItemIndex();
  } else if (auto* button = dynamic_cast<TButtonFlat*>(&control)) {
    QString glyph = button->Glyph();
    // A search button with no glyph of its own still gets a name the page can draw.
    if (glyph.isEmpty() && dynamic_cast<TBtnPesquisa*>(button)) glyph = QStringLiteral("pesquisa");
    json[QStringLiteral("caption")] = caption;
    if (const qsizetype at = acceleratorAt(control.Caption()); at >= 0)
      json[QStringLiteral("accel")] = int(at);
    json[QStringLiteral("glyph")] = glyph;
    json[QStringLiteral("down")] = button->Down();
  } else if (auto* image = dynamic_cast<TImage*>(&control)) {
    json[QStringLiteral("picture")] = image->Picture();
    // The pixels are sent only for a bitmap that holds some; the picture's name goes out either
    // way.
    if (!image->Bitmap().IsEmpty())
      json[QStringLiteral("bitmap")] =
          QJsonObject{{QStringLiteral("w"), image->Bitmap().Width},
                      {QStringLiteral("h"), image->Bitmap().Height},
                      {QStringLiteral("px"), bitmapHex(image->Bitmap())}};
  } else if (auto* navigator = dynamic_cast<TDBNavigator*>(&control)) {
    QJsonArray buttons;
    // Hidden buttons are listed too, so a button's place in the array does not shift when another
    // is hidden. A hint that was never given comes out as an empty string.
    for (int b = nbFirst; b <= nbRefresh; ++b)
      buttons.append(QJsonObject{
          {QStringLiteral("visible"), navigator->VisibleButtons.contains(TNavigateBtn(b))},
          {QStringLiteral("enabled"), navigator->ButtonEnabled(TNavigateBtn(b))},
          {QStringLiteral("hint"), navigator->Hints.value(b)}});
    json[QStringLiteral("buttons")] = buttons;
  } else if (auto* pages = dynamic_cast<TPageControl*>(&control)) {
    // An empty name tells that no page is active.
    json[QStringLiteral("activePage")] =
        pages->ActivePage() ? pages->ActivePage()->Name() : QString();
  } else if (auto* page = dynamic_cast<TTabSheet*>(&control)) {
    json[QStringLiteral("caption")] = caption;
    json[QStringLiteral("tabVisible")] = page->TabVisible();
  } else {
    json[QStringLiteral("caption")] = caption;
  }
  return json;
}

// The three keys at the start are present even when false or empty; the check mark, marked letter
// and short cut appear only when the item has them.
QJsonObject menuItemState(const TMenuItem& item) {
  QJsonObject json{{QStringLiteral("caption"), withoutAccelerator(item.Caption())},
                   {QStringLiteral("enabled"), item.Enabled()},
                   {QStringLiteral("visible"), item.Visible()}};
  if (item.Checked()) json[QStringLiteral("checked")] = true;
  if (const qsizetype at = acceleratorAt(item.Caption()); at >= 0)
    json[QStringLiteral("accel")] = int(at);
  if (!item.ShortCut().isEmpty()) json[QStringLiteral("shortCut")] = item.ShortCut();
  return json;
}

}  // namespace rqm::web
