// An action: a command with its caption, state and handler, run from code or a short cut.
#pragma once

#include "host/forms/TComponent.h"

class TAction : public TComponent {
 public:
  using TComponent::TComponent;

  QString Caption;
  QString Hint;
  QString ShortCut;
  bool Enabled = true;
  bool Checked = false;

  // Runs OnExecute when the action is enabled and has a handler; true when it ran.
  bool Execute();

  TNotifyEvent OnExecute;
};
