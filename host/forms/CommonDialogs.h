// The print and printer-setup dialogs of the base form. This host does not print: Execute
// reports that nothing was chosen.
#pragma once

#include "host/forms/TComponent.h"

class TCommonDialog : public TComponent {
 public:
  using TComponent::TComponent;
  virtual bool Execute() { return false; }
};

class TPrintDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
};

class TPrinterSetupDialog : public TCommonDialog {
 public:
  using TCommonDialog::TCommonDialog;
};
