// Colours, fonts, rectangles and cursors of the control model.
#pragma once

#include <QString>
#include <QtGlobal>

// A colour: 0x00RRGGBB for a plain colour, or one of the system colours below (high byte 0xFF),
// which the view maps to the desktop's palette.
using TColor = quint32;

namespace rqm {
// Keeps the low 8 bits of each part, so 256 wraps to 0. The high byte stays 0, which keeps the
// result apart from the system colours: rgb(0, 128, 0) is 0x00008000.
constexpr TColor rgb(int red, int green, int blue) {
  return (TColor(red & 0xFF) << 16) | (TColor(green & 0xFF) << 8) | TColor(blue & 0xFF);
}
constexpr bool isSystemColor(TColor color) {
  return (color >> 24) == 0xFF;
}
// Meaningful for plain colours only. For a system colour these three return bytes of its number,
// so clWindow would read as 0, 0, 1; test isSystemColor first.
constexpr int redOf(TColor color) {
  return int((color >> 16) & 0xFF);
}
constexpr int greenOf(TColor color) {
  return int((color >> 8) & 0xFF);
}
constexpr int blueOf(TColor color) {
  return int(color & 0xFF);
}
}  // namespace rqm

// The low bytes only number the system colours and hold no red, green or blue. Each number must
// stay unique, or two of them become the same colour.
constexpr TColor clWindow = 0xFF000001;
constexpr TColor clWindowText = 0xFF000002;
constexpr TColor clBtnFace = 0xFF000003;
constexpr TColor clBtnText = 0xFF000004;
constexpr TColor clInfoBk = 0xFF000005;
constexpr TColor clInfoText = 0xFF000006;
constexpr TColor clHighlight = 0xFF000007;
constexpr TColor clHighlightText = 0xFF000008;
constexpr TColor clGrayText = 0xFF000009;
constexpr TColor clBlack = rqm::rgb(0, 0, 0);
constexpr TColor clWhite = rqm::rgb(255, 255, 255);
constexpr TColor clBlue = rqm::rgb(0, 0, 255);
constexpr TColor clRed = rqm::rgb(255, 0, 0);
constexpr TColor clGreen = rqm::rgb(0, 128, 0);
constexpr TColor clYellow = rqm::rgb(255, 255, 0);
constexpr TColor clGray = rqm::rgb(128, 128, 128);
constexpr TColor clSilver = rqm::rgb(192, 192, 192);
constexpr TColor clOlive = rqm::rgb(128, 128, 0);
constexpr TColor clNavy = rqm::rgb(0, 0, 128);

enum class TFontCharset { DEFAULT_CHARSET, SYMBOL_CHARSET };

struct TFont {
  QString Name = QStringLiteral("MS Sans Serif");
  int Size = 8;  // points
  bool Bold = false;
  bool Italic = false;
  // A system colour by default, so the text follows the desktop's palette.
  TColor Color = clWindowText;
  TFontCharset Charset = TFontCharset::DEFAULT_CHARSET;
  bool operator==(const TFont&) const = default;
};

// Right and Bottom lie just past the area: Left 10 and Right 30 give a width of 20.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

enum class TCursor { crDefault, crHourGlass };
