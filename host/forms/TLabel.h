// A caption on the form; it never takes the focus.
#pragma once

#include "host/forms/TControl.h"

class TLabel : public TControl {
 public:
  TLabel(TForm& owner, QString name);
  TControl* FocusControl = nullptr;  // the control its accelerator focuses
};
