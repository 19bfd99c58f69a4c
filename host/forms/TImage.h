// An image, named by the resource the view draws for it, or drawn in code as a bitmap.
#pragma once

#include <QList>

#include "host/forms/Graphics.h"
#include "host/forms/TControl.h"

// Pixels of a picture drawn in code, row by row from the top-left corner.
struct TBitmap {
  int Width = 0;
  int Height = 0;
  QList<TColor> Pixels;

  TBitmap() = default;
  TBitmap(int width, int height, TColor fill)
      : Width(width), Height(height), Pixels(qsizetype(width) * height, fill) {}
  bool IsEmpty() const { return Pixels.isEmpty(); }
  TColor Pixel(int x, int y) const { return Pixels.at(qsizetype(y) * Width + x); }
  void SetPixel(int x, int y, TColor color) { Pixels[qsizetype(y) * Width + x] = color; }
};

class TImage : public TControl {
 public:
  using TControl::TControl;
  QString Picture() const { return picture_; }
  void SetPicture(const QString& name);
  // A picture drawn in code; the view draws it in place of a named resource. Canvas operations
  // still name the picture.
  const TBitmap& Bitmap() const { return bitmap_; }
  void SetBitmap(TBitmap bitmap);
  bool Transparent = false;

 private:
  QString picture_;
  TBitmap bitmap_;
};
