// The desktop's dialog keys, taken in the session as the desktop's view takes them
// (shell/FormView): Enter presses the form's default button and Escape its cancel button (or
// closes a modal form), F4 and Alt+Down open the search of the focused field, Alt and a
// button's marked letter press it.
#pragma once

#include <QString>

class TControl;
class TForm;

namespace rqm::web {

// True when the key was the form's: a default or cancel button pressed, a modal form closed.
bool dialogKey(TForm& form, bool enter);
// The search button that stands beside `control`, pressed; false when there is none.
bool openSearchOf(TForm& form, const TControl& control);
// The enabled, shown button whose caption marks `letter` ("&Confirmar": C), pressed.
bool acceleratorKey(TForm& form, QChar letter);

}  // namespace rqm::web
