// Flat buttons. Clicking one leaves the focused control where it is (no exit runs); a person
// reaches one with Tab (TabStop), which moves the focus there as to any control, to press it.
#pragma once

#include "host/forms/Dialogs.h"
#include "host/forms/TControl.h"

class TButtonFlat : public TControl {
 public:
  TButtonFlat(TForm& owner, QString name);
  QString Glyph() const { return glyph_; }  // name of the image the view draws
  void SetGlyph(const QString& glyph);
  int NumGlyphs = 1;  // 2: a second image for the pressed or disabled state
  bool Down() const { return down_; }
  void SetDown(bool down);
  int ModalResult = mrNone;  // set on the form after a click
  // Enter anywhere in the form presses the default button, Escape the cancel button.
  bool Default = false;
  bool Cancel = false;
  // Tab stops on the button; tool-bar commands, which have short cuts, are left out.
  bool TabStop = true;
  bool AcceptsFocus() const override { return TabStop; }

  // From code: raises OnClick, whatever the button's state.
  virtual void Click();
  // What a person does: only an enabled, shown button, inside the form's dispatch.
  bool UserClick();

 private:
  QString glyph_;
  bool down_ = false;
};
