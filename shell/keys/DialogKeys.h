// The dialog keys of a form of the control model, decided once for the desktop's view and the
// web page: Enter presses the form's default button and Escape its cancel button (a modal form
// without one closes), F4 and Alt+Down open the search that stands beside the focused field,
// Alt and a button's marked letter press that button.
#pragma once

#include <QChar>

class TBtnPesquisa;
class TButtonFlat;
class TControl;
class TForm;

namespace rqm::keyboard {

// What Enter or Escape does on a form.
struct DialogKey {
  enum class Outcome {
    NotTaken,   // the form has no such button and is no modal form: the key goes on
    Press,      // `button` is pressed
    Swallowed,  // the button is there but hidden or disabled now: the key does nothing
    Close,      // Escape on a modal form without a cancel button: the form closes
  };
  Outcome outcome = Outcome::NotTaken;
  TButtonFlat* button = nullptr;

  bool taken() const { return outcome != Outcome::NotTaken; }
};

DialogKey dialogKeyOf(const TForm& form, bool enter);
// Presses the button or closes the form (after the current event, as its close box does).
void perform(TForm& form, const DialogKey& key);

// The search button beside `control` when it is shown and enabled, else none.
TBtnPesquisa* searchOf(const TForm& form, const TControl& control);

// The shown, enabled button whose caption marks `letter` ("&Confirmar": C), else none.
TButtonFlat* buttonMarked(const TForm& form, QChar letter);

}  // namespace rqm::keyboard
