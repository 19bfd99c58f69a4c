/*
 * Keeps one process-wide cursor state and passes changes to the user interface once one exists;
 * HourGlass ties the waiting cursor to a scope.
 */
#include "host/services/Screen.h"

#include "host/services/UserInterface.h"

TScreen* Screen() {
  static TScreen screen;
  return &screen;
}

void TScreen::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  if (rqm::hasUserInterface()) rqm::userInterface().setCursor(cursor);
}

namespace rqm {
HourGlass::HourGlass() {
  Screen()->SetCursor(TCursor::crHourGlass);
}
HourGlass::~HourGlass() {
  Screen()->SetCursor(TCursor::crDefault);
}
}  // namespace rqm
