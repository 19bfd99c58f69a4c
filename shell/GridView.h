// The data-aware grid on the desktop: it paints what the model's canvas records for the rows it
// shows, and passes clicks and keys to the grid's person-level operations.
#pragma once

#include <QAbstractScrollArea>

#include "host/forms/TDBGrid.h"
#include "shell/ControlView.h"
#include "shell/keys/PageKeys.h"

namespace rqm::shell {

class GridWidget : public QAbstractScrollArea {
 public:
  GridWidget(FormView& form, TDBGrid& grid, QWidget* parent);

  // The first row shown and how many rows fit.
  int firstVisibleRow() const;
  int visibleRowCount() const;
  // Where a row and column of the grid are in the viewport.
  QRect cellRect(int row, int column) const;
  // Scroll ranges and the current row in view, after a change of the model.
  void followModel();
  // The canvas operations of the last painting, for tests: how many rows were painted.
  int lastPaintedRows() const { return lastPaintedRows_; }
  // Tab moves from cell to cell (Ctrl+Tab leaves the grid); a grid that selects whole rows has
  // no cells to go through, and Tab leaves it.
  bool usesTab() const { return keyboard::usesTab(grid_); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TRect firstCell() const;
  int titleHeight() const;
  int rowHeight() const;
  // Where the last visible column ends, in the grid's coordinates.
  int columnsRight() const;
  int columnAt(int x) const;
  // The column whose right edge in the titles is at `x`, when the grid lets a person resize.
  int resizeEdgeAt(const QPoint& at) const;
  QRect ellipsisRect() const;
  void stretchLastColumn();
  void paintTitles(QPainter& painter);
  void paintIndicator(QPainter& painter, int first, int count);
  void paintLines(QPainter& painter, int first, int count);
  // The picture a canvas operation draws: the form's image of that picture when there is one
  // (its bitmap drawn in code), else the named picture; its transparent colour masked out.
  QPixmap canvasImage(const CanvasOp& op) const;

  FormView& form_;
  TDBGrid& grid_;
  int lastPaintedRows_ = 0;
  int resizing_ = -1;      // the column a person is widening or narrowing
  int stretched_ = -1;     // the last visible column, widened to the viewport's edge
  int declaredWidth_ = 0;  // its width before that
};

class GridControlView : public ControlView {
 public:
  GridControlView(FormView& form, TDBGrid& grid, QWidget* parent);

 protected:
  void syncContent() override;
  QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
  bool paintsBackground() const override { return true; }
};

}  // namespace rqm::shell
