/*
 * Turns drawing calls into a list of operations in call order. Each drawing method fills in a
 * CanvasOp and passes it to record, which adds the brush, font and cell in force at that moment. A
 * caller therefore sets Brush and Font before the call they are meant for, and puts the text of a
 * grid cell between BeginCell and EndCell.
 */
#include "host/forms/TCanvas.h"

void TCanvas::record(CanvasOp op) {
  op.brush = Brush.Color;
  op.font = Font;
  if (op.kind == CanvasOp::Kind::TextOut || op.kind == CanvasOp::Kind::TextRect) {
    op.cell = cell_;
    op.alignment = alignment_;
  }
  ops_.append(std::move(op));
}

void TCanvas::FillRect(const TRect& rect) {
  CanvasOp op;
  op.kind = CanvasOp::Kind::FillRect;
  op.rect = rect;
  record(std::move(op));
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  CanvasOp op;
  op.kind = CanvasOp::Kind::TextOut;
  op.x = x;
  op.y = y;
  op.text = text;
  record(std::move(op));
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const QString& text) {
  CanvasOp op;
  op.kind = CanvasOp::Kind::TextRect;
  op.rect = rect;
  op.x = x;
  op.y = y;
  op.text = text;
  record(std::move(op));
}

void TCanvas::Draw(int x, int y, const QString& image, const TRect& cell) {
  CanvasOp op;
  op.kind = CanvasOp::Kind::Draw;
  op.rect = cell;
  op.x = x;
  op.y = y;
  op.text = image;
  record(std::move(op));
}

void TCanvas::DrawTransparent(int x, int y, const QString& image, TColor transparent,
                              const TRect& cell) {
  Draw(x, y, image, cell);
  // Draw has just appended its operation, so the last entry is the one to complete.
  ops_.last().transparent = transparent;
  ops_.last().transparentSet = true;
}

void TCanvas::BeginCell(const TRect& cell, TAlignment alignment) {
  cell_ = cell;
  alignment_ = alignment;
}

void TCanvas::EndCell() {
  cell_ = {};
  alignment_ = TAlignment::taLeftJustify;
}
