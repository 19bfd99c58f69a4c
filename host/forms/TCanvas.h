// A canvas that records what is drawn on it; the view replays the operations with its painter
// and tests read them.
#pragma once

#include <QList>
#include <QString>

#include "host/data/TField.h"
#include "host/forms/Graphics.h"

struct TBrush {
  TColor Color = clWindow;
};

struct CanvasOp {
  enum class Kind { FillRect, TextOut, TextRect, Draw };
  Kind kind = Kind::FillRect;
  TRect rect;        // FillRect, TextRect (clip), Draw (target cell)
  int x = 0, y = 0;  // TextOut, TextRect, Draw
  QString text;      // TextOut, TextRect; Draw: the image name
  TColor brush = clWindow;
  TFont font;
  TColor transparent = clWindow;  // Draw: the colour that lets the background through
  bool transparentSet = false;
  // TextOut, TextRect: the grid cell being drawn and its column's alignment. The view writes a
  // right-aligned or centred text against the cell's edges; x is where a left-aligned one starts.
  TRect cell;
  TAlignment alignment = TAlignment::taLeftJustify;
};

class TCanvas {
 public:
  TBrush Brush;
  TFont Font;

  void FillRect(const TRect& rect);
  void TextOut(int x, int y, const QString& text);
  // Writes the text at (x, y), clipped to `rect`.
  void TextRect(const TRect& rect, int x, int y, const QString& text);
  // Draws the named image with its top-left corner at (x, y) inside `cell`.
  void Draw(int x, int y, const QString& image, const TRect& cell = {});
  void DrawTransparent(int x, int y, const QString& image, TColor transparent,
                       const TRect& cell = {});

  // While a grid draws one cell: where it is and how its column aligns its text.
  void BeginCell(const TRect& cell, TAlignment alignment);
  void EndCell();

  const QList<CanvasOp>& Ops() const { return ops_; }
  void Clear() { ops_.clear(); }

 private:
  // Records `op` with the brush and font in use now.
  void record(CanvasOp op);
  QList<CanvasOp> ops_;
  TRect cell_;
  TAlignment alignment_ = TAlignment::taLeftJustify;
};
