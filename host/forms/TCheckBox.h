// Check boxes and radio buttons.
#pragma once

#include "host/forms/TControl.h"

class TCheckBox : public TControl {
 public:
  TCheckBox(TForm& owner, QString name);
  bool Checked() const { return checked_; }
  // From code; raises OnClick when the state changes.
  void SetChecked(bool checked);
  bool AcceptsFocus() const override { return true; }
  // What a person does: focuses the box (the focused control's exit runs first), then sets the
  // state; OnClick runs when it changed.
  bool UserCheck(bool checked);
  bool UserClick() { return UserCheck(!checked_); }

 private:
  bool checked_ = false;
};

// A radio button: checking it clears the radio buttons that share its parent.
class TRadioButton : public TControl {
 public:
  TRadioButton(TForm& owner, QString name);
  bool Checked() const { return checked_; }
  // From code; checking raises OnClick.
  void SetChecked(bool checked);
  bool AcceptsFocus() const override { return true; }
  bool UserClick();
  bool UserCheck(bool checked) { return checked ? UserClick() : false; }

 private:
  bool checked_ = false;
};
