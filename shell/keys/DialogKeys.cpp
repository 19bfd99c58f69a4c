/*
 * Works out what Enter, Escape or an Alt letter does on a form, and which search belongs to a
 * control, by scanning the form's Components in their order. Deciding is kept apart from acting:
 * dialogKeyOf only returns a DialogKey, which perform then carries out.
 */
#include "shell/keys/DialogKeys.h"

#include "host/forms/Captions.h"
#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TForm.h"

namespace rqm::keyboard {

DialogKey dialogKeyOf(const TForm& form, bool enter) {
  for (TComponent* component : form.Components()) {
    auto* button = dynamic_cast<TButtonFlat*>(component);
    if (!button || !(enter ? button->Default : button->Cancel)) continue;
    // The first button with the flag decides: when it is hidden or disabled, later ones are not
    // tried, and Escape does not close a modal form either.
    if (!button->Showing() || !button->EnabledInParents())
      return {DialogKey::Outcome::Swallowed, button};
    return {DialogKey::Outcome::Press, button};
  }
  if (!enter && form.Modal()) return {DialogKey::Outcome::Close, nullptr};
  return {};
}

void perform(TForm& form, const DialogKey& key) {
  switch (key.outcome) {
    case DialogKey::Outcome::Press:
      key.button->UserClick();
      break;
    case DialogKey::Outcome::Close:
      form.Dispatch([&form] { form.Close(); });
      break;
    case DialogKey::Outcome::NotTaken:
    case DialogKey::Outcome::Swallowed:
      break;
  }
}

TBtnPesquisa* searchOf(const TForm& form, const TControl& control) {
  for (TComponent* component : form.Components()) {
    auto* search = dynamic_cast<TBtnPesquisa*>(component);
    if (!search || search->Associate != &control) continue;
    // The first search tied to the control decides alone; no later one is tried.
    if (!search->Showing() || !search->EnabledInParents()) return nullptr;
    return search;
  }
  return nullptr;
}

TButtonFlat* buttonMarked(const TForm& form, QChar letter) {
  for (TComponent* component : form.Components()) {
    auto* button = dynamic_cast<TButtonFlat*>(component);
    // Unlike in dialogKeyOf, a hidden or disabled button is passed over, so a later one may answer
    // to the same letter.
    if (!button || !button->Showing() || !button->EnabledInParents()) continue;
    const qsizetype at = acceleratorAt(button->Caption());
    if (at < 0 || withoutAccelerator(button->Caption())[at].toLower() != letter.toLower()) continue;
    return button;
  }
  return nullptr;
}

}  // namespace rqm::keyboard
