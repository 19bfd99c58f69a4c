/*
 * Runs the handler synchronously, handing it the action itself as the sender.
 */
#include "host/forms/TAction.h"

bool TAction::Execute() {
  if (!Enabled || !OnExecute) return false;
  OnExecute(this);
  return true;
}
