/*
 * Replays onto the viewport the drawing operations the grid model records, and turns mouse, key
 * and focus events into calls on that model. The model owns the cell geometry in unscrolled
 * coordinates; GridWidget shifts it by its scroll bars, the vertical one counting rows and the
 * horizontal one pixels. A cell click or a grid key changes the model first, then followModel
 * refits the last column, the scroll ranges and the current row and asks for a repaint.
 * GridControlView ties the widget to ControlView, whose content sync runs the same followModel.
 */
#include "shell/GridView.h"

#include <QBitmap>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "host/data/Exceptions.h"
#include "host/forms/TImage.h"
#include "shell/FormView.h"
#include "shell/ModelStyle.h"
#include "shell/PersonInput.h"
#include "shell/keys/GridKeys.h"

namespace rqm::shell {

namespace {
constexpr int kEllipsisWidth = 16;
// Used, like the indicator width below, only while the grid has no visible column to measure.
constexpr int kNominalRow = 18;
constexpr int kNominalIndicator = 12;
constexpr int kResizeGrip = 3;  // pixels either side of a title's edge
constexpr int kNarrowestColumn = 16;

// Cell texts and column titles both pass through here, so the mark looks the same in either. Other
// symbol-font text comes back unchanged.
QString shownText(const CanvasOp& op) {
  // The lamp column's title is the symbol character "4": a round mark.
  if (op.font.Charset == TFontCharset::SYMBOL_CHARSET && op.text == QLatin1String("4"))
    return QStringLiteral("\u25CF");
  return op.text;
}
}  // namespace

GridWidget::GridWidget(FormView& form, TDBGrid& grid, QWidget* parent)
    : QAbstractScrollArea(parent), form_(form), grid_(grid) {
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setMinimumSize(120, 80);
  // Without tracking, moves arrive only while a button is held, and the cursor could not change
  // over a title's edge.
  viewport()->setMouseTracking(true);
  // Painting reads its offsets from the bars, so a new scroll value needs nothing but a repaint.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
          [this] { viewport()->update(); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(),
          [this] { viewport()->update(); });
}

// Row 0 of the first visible column is the source of the other measures: its top is the title
// height, its left the indicator width, its height the row height.
TRect GridWidget::firstCell() const {
  for (int c = 0; c < grid_.ColumnCount(); ++c)
    if (grid_.Columns(c).Visible) return grid_.CellRect(0, c);
  // No column yet: the model's nominal geometry.
  const int left = grid_.Options().testFlag(dgIndicator) ? kNominalIndicator : 0;
  const int top = grid_.Options().testFlag(dgTitles) ? kNominalRow : 0;
  return TRect{left, top, left, top + kNominalRow};
}

// With no visible column this is the left edge of the cell area, so the clip in paintEvent shows
// no cells.
int GridWidget::columnsRight() const {
  int right = firstCell().Left;
  for (int c = 0; c < grid_.ColumnCount(); ++c)
    if (grid_.Columns(c).Visible) right = qMax(right, grid_.CellRect(0, c).Right);
  return right;
}

int GridWidget::rowHeight() const {
  // Never below 1, because the row height is a divisor in the scrolling and hit-test sums.
  return qMax(1, firstCell().Height());
}

int GridWidget::titleHeight() const {
  return grid_.Options().testFlag(dgTitles) ? firstCell().Top : 0;
}

int GridWidget::firstVisibleRow() const {
  return verticalScrollBar()->value();
}

// Rounds up so that a partly shown bottom row is painted too: a viewport 200 high with titles and
// rows of 18 gives (200 - 18 + 17) / 18 = 11. followModel rounds down to 10 for the same sizes,
// since it counts whole rows.
int GridWidget::visibleRowCount() const {
  return qMax(1, (viewport()->height() - titleHeight() + rowHeight() - 1) / rowHeight());
}

// From the model's coordinates to the viewport's. The title height is already part of r.Top, so
// the first visible row lands just below the titles; rows above it get positions under or over
// them.
QRect GridWidget::cellRect(int row, int column) const {
  const TRect r = grid_.CellRect(row, column);
  const int dy = firstVisibleRow() * rowHeight();
  return QRect(r.Left - horizontalScrollBar()->value(), r.Top - dy, r.Width(), r.Height());
}

int GridWidget::columnAt(int x) const {
  for (int c = 0; c < grid_.ColumnCount(); ++c) {
    if (!grid_.Columns(c).Visible) continue;
    const QRect r = cellRect(0, c);
    // QRect::right() is the last pixel inside, so neighbouring columns do not both claim an x.
    // Left of the cells or past the last column the result is -1.
    if (x >= r.left() && x <= r.right()) return c;
  }
  return -1;
}

// In viewport coordinates, and a null rectangle when the current cell has no button; painting and
// clicking both test for that. For a cell from x 100 and 80 wide, right() is 179 and the button
// covers 164 to 179.
QRect GridWidget::ellipsisRect() const {
  const int column = grid_.SelectedIndex();
  const int row = grid_.Row();
  if (row < 0 || column < 0 || column >= grid_.ColumnCount()) return {};
  if (grid_.Columns(column).ButtonStyle != TColumnButtonStyle::cbsEllipsis) return {};
  const QRect cell = cellRect(row, column);
  return QRect(cell.right() - kEllipsisWidth + 1, cell.top(), kEllipsisWidth, cell.height());
}

void GridWidget::stretchLastColumn() {
  int last = -1;
  for (int c = 0; c < grid_.ColumnCount(); ++c)
    if (grid_.Columns(c).Visible) last = c;
  if (last < 0) return;
  TColumn& column = grid_.Columns(last);
  if (last != stretched_) {
    stretched_ = last;
    declaredWidth_ = column.Width;
  }
  // Back to the width before stretching, and only then measure. Otherwise each call would start
  // from the stretched width, and the column could not shrink again with the viewport.
  column.Width = declaredWidth_;
  // With a viewport of 400 and columns ending at 340, room is 60, and a last column of 80 becomes
  // 140. While scrolled sideways the column keeps its declared width.
  const int room = viewport()->width() - (columnsRight() - horizontalScrollBar()->value());
  if (room > 0 && horizontalScrollBar()->value() == 0)
    column.Width = grid_.CellRect(0, last).Width() + room;
}

void GridWidget::followModel() {
  // The last column takes the room the others leave: no empty band at the right.
  stretchLastColumn();
  const int rows = grid_.RowCount();
  // Whole rows only, so that the last row can be scrolled fully into view: 25 rows with 10 visible
  // give a range of 0 to 15.
  const int visible = qMax(1, (viewport()->height() - titleHeight()) / rowHeight());
  verticalScrollBar()->setRange(0, qMax(0, rows - visible));
  verticalScrollBar()->setPageStep(visible);
  int width = 0;
  for (int c = 0; c < grid_.ColumnCount(); ++c)
    if (grid_.Columns(c).Visible) width = qMax(width, grid_.CellRect(0, c).Right);
  horizontalScrollBar()->setRange(0, qMax(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  // The range must be set before this, since setValue clamps to it. The view moves just far
  // enough: with 10 visible from row 0, current row 12 sets the bar to 3 and shows rows 3 to 12. A
  // negative row leaves the scrolling alone.
  const int row = grid_.Row();
  if (row >= 0) {
    if (row < firstVisibleRow())
      verticalScrollBar()->setValue(row);
    else if (row >= firstVisibleRow() + visible)
      verticalScrollBar()->setValue(row - visible + 1);
  }
  viewport()->update();
}

QPixmap GridWidget::canvasImage(const CanvasOp& op) const {
  const TImage* named = nullptr;
  for (TComponent* component : form_.form().Components())
    if (const auto* image = dynamic_cast<const TImage*>(component);
        image && image->Picture() == op.text) {
      named = image;
      break;
    }
  const std::optional<TColor> transparent =
      op.transparentSet ? std::optional(op.transparent) : std::nullopt;
  if (named && !named->Bitmap().IsEmpty()) return bitmapPixmap(named->Bitmap(), transparent);
  // Reached when no image of the form has this picture, or its bitmap is empty. The image's width
  // then still sets the size asked for, with 16 as the fallback.
  QPixmap image = modelPixmap(op.text, named && named->Width() > 0 ? named->Width() : 16);
  if (transparent)
    image.setMask(image.createMaskFromColor(toQColor(*transparent), Qt::MaskInColor));
  return image;
}

void GridWidget::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), toQColor(grid_.Color()));
  const int first = firstVisibleRow();
  const int count = visibleRowCount();
  try {
    // Makes the model record its operations for these rows; the loop below replays them. When this
    // throws, what the canvas holds by then is still drawn.
    grid_.Paint(first, count);
  } catch (const std::exception&) {
    // A drawing handler that fails leaves the default drawing of what it reached.
  }
  lastPaintedRows_ = qMax(0, qMin(count, grid_.RowCount() - first));
  painter.save();
  // What a drawing handler writes past the last column does not show: the grid's own colour
  // stands there, as in the room below the last row.
  painter.setClipRect(QRect(
      0, titleHeight(), qMin(viewport()->width(), columnsRight() - horizontalScrollBar()->value()),
      viewport()->height()));
  // The operations carry unscrolled grid coordinates, so the painter is moved instead of each
  // rectangle. The clip was set before the move and stays fixed to the viewport, which keeps cells
  // out of the title band.
  painter.translate(-horizontalScrollBar()->value(), -first * rowHeight());
  for (const CanvasOp& op : grid_.Canvas().Ops()) {
    const QRect rect(op.rect.Left, op.rect.Top, op.rect.Width(), op.rect.Height());
    switch (op.kind) {
      case CanvasOp::Kind::FillRect:
        painter.fillRect(rect, toQColor(op.brush));
        break;
      case CanvasOp::Kind::TextRect:
      case CanvasOp::Kind::TextOut: {
        // Font, pen and clip belong to one operation; without the matching restore, a text's clip
        // would also cut the operations after it.
        painter.save();
        painter.setFont(toQFont(op.font, font()));
        painter.setPen(toQColor(op.font.Color));
        const bool aligned = op.alignment != TAlignment::taLeftJustify && op.cell.Width() > 0;
        if (aligned) {
          // Against the cell's edge, with the margin a left-aligned text keeps at its left.
          const QRect cell(op.cell.Left, op.cell.Top, op.cell.Width(), op.cell.Height());
          // The distance the model left before the text, held between 1 and 4: x 102 in a cell
          // from 100 gives 2, x 110 gives 4. The right side gives up one pixel more, where
          // paintLines draws the column line.
          const int margin = qBound(1, op.x - op.cell.Left, 4);
          // IntersectClip narrows the outer clip; replacing it would let text run into the titles.
          if (op.kind == CanvasOp::Kind::TextRect) painter.setClipRect(rect, Qt::IntersectClip);
          painter.drawText(cell.adjusted(margin, 0, -margin - 1, 0),
                           qtAlignment(op.alignment) | Qt::AlignVCenter, shownText(op));
        } else if (op.kind == CanvasOp::Kind::TextRect) {
          painter.setClipRect(rect, Qt::IntersectClip);
          painter.drawText(QRect(op.x, rect.top(), rect.right() - op.x, rect.height()),
                           Qt::AlignLeft | Qt::AlignVCenter, shownText(op));
        } else {
          // The large width keeps a TextOut from being cut at its cell; only the outer clip ends
          // it.
          painter.drawText(QRect(op.x, op.y, 10000, rowHeight()), Qt::AlignLeft | Qt::AlignTop,
                           shownText(op));
        }
        painter.restore();
        break;
      }
      case CanvasOp::Kind::Draw:
        painter.drawPixmap(op.x, op.y, canvasImage(op));
        break;
    }
  }
  // Still in grid coordinates, and after the operations, whose fills would otherwise cover the
  // lines.
  paintLines(painter, first, count);
  if (QRect button = ellipsisRect(); !button.isNull()) {
    // ellipsisRect already allows for scrolling, so the earlier shift is undone first.
    painter.translate(horizontalScrollBar()->value(), first * rowHeight());
    painter.fillRect(button, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawRect(button.adjusted(0, 0, -1, -1));
    painter.drawText(button, Qt::AlignCenter, QStringLiteral("..."));
  }
  // Drops the clip and any shift: the indicator and titles use viewport coordinates and lie
  // outside the cell area. Coming after the cells, the indicator also covers those scrolled
  // sideways beneath it.
  painter.restore();
  paintIndicator(painter, first, count);
  paintTitles(painter);
  if (hasFocus()) {
    // An outline only: the indicator's mark left its brush set.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
  }
}

void GridWidget::paintLines(QPainter& painter, int first, int count) {
  const QColor line(192, 192, 192);
  painter.setPen(line);
  const int end = qMin(grid_.RowCount(), first + count);
  for (int c = 0; c < grid_.ColumnCount(); ++c) {
    if (!grid_.Columns(c).Visible) continue;
    for (int row = first; row < end; ++row) {
      // Right and Bottom lie just outside the cell, so the lines take its last pixel column and
      // row.
      const TRect r = grid_.CellRect(row, c);
      if (grid_.Options().testFlag(dgColLines))
        painter.drawLine(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
      if (grid_.Options().testFlag(dgRowLines))
        painter.drawLine(r.Left, r.Bottom - 1, r.Right - 1, r.Bottom - 1);
    }
  }
}

void GridWidget::paintIndicator(QPainter& painter, int first, int count) {
  if (!grid_.Options().testFlag(dgIndicator)) return;
  const int width = firstCell().Left;
  const QColor face = palette().color(QPalette::Button);
  painter.fillRect(QRect(0, titleHeight(), width, viewport()->height()), face);
  const int row = grid_.Row();
  if (row < first || row >= first + count) return;
  // The mark takes its height and position from column 0's cell, so there must be a column.
  if (grid_.ColumnCount() == 0) return;
  const QRect r = cellRect(row, 0);
  // For an indicator 12 wide and a row of 18, the mark is 9 wide and 10 high, with 4 pixels free
  // above and below.
  const QRect mark(1, r.top() + 4, width - 3, r.height() - 8);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette().color(QPalette::ButtonText));
  const TClientDataSet* set = grid_.DataSet();
  if (set && set->State() == TDataSetState::dsInsert) {
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(mark, Qt::AlignCenter, QStringLiteral("*"));
  } else {
    painter.drawPolygon(
        QPolygon({mark.topLeft(), QPoint(mark.right(), mark.center().y()), mark.bottomLeft()}));
  }
}

void GridWidget::paintTitles(QPainter& painter) {
  const int height = titleHeight();
  if (height <= 0) return;
  painter.fillRect(QRect(0, 0, viewport()->width(), height), palette().color(QPalette::Button));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(0, height - 1, viewport()->width(), height - 1);
  for (int c = 0; c < grid_.ColumnCount(); ++c) {
    TColumn& column = grid_.Columns(c);
    if (!column.Visible) continue;
    const TRect r = grid_.CellRect(0, c);
    const QRect title(r.Left - horizontalScrollBar()->value(), 0, r.Width(), height);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(title.right(), 0, title.right(), height - 1);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(toQFont(column.Title.Font, font()));
    // A canvas operation made only to carry text and font to shownText, which needs the charset to
    // recognise the symbol.
    CanvasOp caption;
    caption.text = column.TitleCaption();
    caption.font = column.Title.Font;
    painter.drawText(title.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     shownText(caption));
  }
}

int GridWidget::resizeEdgeAt(const QPoint& at) const {
  if (!grid_.Options().testFlag(dgColumnResize) || at.y() >= titleHeight()) return -1;
  for (int c = 0; c < grid_.ColumnCount(); ++c) {
    if (!grid_.Columns(c).Visible) continue;
    // right() + 1 is the edge itself. For an edge at 180, x from 177 to 183 counts; where two
    // grips overlap, the column first in order wins.
    if (qAbs(cellRect(0, c).right() + 1 - at.x()) <= kResizeGrip) return c;
  }
  return -1;
}

void GridWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (resizing_ >= 0) {
    // The column's width is presentation only: the model keeps it and paints with it.
    grid_.Columns(resizing_).Width = qMax(kNarrowestColumn, at.x() - cellRect(0, resizing_).left());
    // followModel starts from declaredWidth_, so without this a drag on the stretched column would
    // be undone at once. If there is room left, the column is widened to the viewport's edge
    // again.
    if (resizing_ == stretched_) declaredWidth_ = grid_.Columns(resizing_).Width;
    followModel();
    return;
  }
  viewport()->setCursor(resizeEdgeAt(at) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void GridWidget::mouseReleaseEvent(QMouseEvent*) {
  resizing_ = -1;
}

void GridWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Only a left press looks for an edge, and a hit starts the drag without touching the focus or
  // the selected cell.
  if (event->button() == Qt::LeftButton && (resizing_ = resizeEdgeAt(at)) >= 0) return;
  if (at.y() < titleHeight() || event->button() != Qt::LeftButton) {
    grid_.UserFocus();
    return;
  }
  // Tested before the cell, because the button lies inside the current one and a click there must
  // not count as a selection.
  if (const QRect button = ellipsisRect(); !button.isNull() && button.contains(at)) {
    grid_.UserEditButtonClick();
    return;
  }
  // With titles and rows of 18 and row 3 at the top, y 60 gives 3 + 42 / 18 = row 5. Presses in
  // the titles have already returned, so the difference is not negative.
  const int row = firstVisibleRow() + (at.y() - titleHeight()) / rowHeight();
  const int column = columnAt(at.x());
  if (row < grid_.RowCount())
    grid_.UserSelectCell(row, column);
  else
    grid_.UserFocus();
  followModel();
}

void GridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second click counts as a full press, so that quick clicks on a cell button or an edge are
  // not lost. The row is then worked out afresh, since followModel may have scrolled.
  mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && at.y() >= titleHeight() && resizing_ < 0 &&
      firstVisibleRow() + (at.y() - titleHeight()) / rowHeight() < grid_.RowCount())
    grid_.UserDblClick();
}

bool GridWidget::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // The form's short cuts win; Tab stays in the grid to move between cells.
    auto* key = static_cast<QKeyEvent*>(event);
    // In Qt, accepting a ShortcutOverride would claim the key for the grid; returning without
    // doing so leaves it to the short cut.
    if (isCommandKey(*key)) return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // QWidget::event would use Tab to move the focus before keyPressEvent saw it, so the key is
    // handed over here. When the grid does not use Tab, that default applies.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && usesTab()) {
      keyPressEvent(key);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void GridWidget::keyPressEvent(QKeyEvent* event) {
  using keyboard::GridKey;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  std::optional<GridKey> key;
  switch (event->key()) {
    case Qt::Key_Up:
      key = GridKey::Up;
      break;
    case Qt::Key_Down:
      key = event->modifiers() & Qt::AltModifier ? GridKey::CellButton : GridKey::Down;
      break;
    case Qt::Key_PageUp:
      key = GridKey::PageUp;
      break;
    case Qt::Key_PageDown:
      key = GridKey::PageDown;
      break;
    case Qt::Key_Home:
      key = GridKey::Home;
      break;
    case Qt::Key_End:
      key = GridKey::End;
      break;
    case Qt::Key_Left:
      key = GridKey::Left;
      break;
    case Qt::Key_Right:
      key = GridKey::Right;
      break;
    case Qt::Key_Backtab:
      key = GridKey::BackTab;
      break;
    case Qt::Key_Tab:
      key = GridKey::Tab;
      break;
    case Qt::Key_Insert:
      key = GridKey::Insert;
      break;
    default:
      // Ctrl+Return and plain F4 press the cell's button, as Alt+Down does above. F4 with Ctrl,
      // Alt or Shift is not taken, so combinations such as Alt+F4 go on to the base class.
      if ((ctrl && event->key() == Qt::Key_Return) ||
          (event->key() == Qt::Key_F4 && !(event->modifiers() & ~Qt::KeypadModifier)))
        key = GridKey::CellButton;
      break;
  }
  if (key) {
    keyboard::takeGridKey(grid_, *key, ctrl, visibleRowCount());
  } else if (const std::optional<QString> typed = typedCharacters(*event)) {
    grid_.UserType(*typed);
  } else {
    QAbstractScrollArea::keyPressEvent(event);
    // A key the grid did not take cannot have moved the current row, so followModel is skipped.
    return;
  }
  followModel();
}

void GridWidget::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  form_.personFocused(grid_, event->reason());
  // paintEvent draws the dotted outline only with the focus, so gaining and losing it both need a
  // repaint.
  viewport()->update();
}

void GridWidget::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void GridWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The stretched column, ranges and page steps depend on the viewport's size. A scroll bar that
  // appears or goes resizes the viewport too, and so leads here again.
  followModel();
}

GridControlView::GridControlView(FormView& form, TDBGrid& grid, QWidget* parent)
    : ControlView(form, grid, new GridWidget(form, grid, parent)) {}

void GridControlView::syncContent() {
  // The cast holds because the constructor gives ControlView a GridWidget.
  static_cast<GridWidget*>(widget())->followModel();
}

}  // namespace rqm::shell
