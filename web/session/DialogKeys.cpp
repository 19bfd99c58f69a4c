/*
 * Turns a key into a click on one of the form's buttons, walking the components in order and
 * taking the first that fits. The functions keep no state of their own and differ in how they
 * treat a hidden or disabled button. The result tells the caller whether the key was used.
 */
#include "web/session/DialogKeys.h"

#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TForm.h"

namespace rqm::web {

bool dialogKey(TForm& form, bool enter) {
  for (TComponent* component : form.Components()) {
    auto* button = dynamic_cast<TButtonFlat*>(component);
    if (!button || !(enter ? button->Default : button->Cancel)) continue;
    // A hidden or disabled button still uses up the key: nothing is clicked and no later button is
    // tried.
    if (button->Showing() && button->EnabledInParents()) button->UserClick();
    return true;
  }
  if (!enter && form.Modal()) {
    form.Dispatch([&form] { form.Close(); });
    return true;
  }
  return false;
}

bool openSearchOf(TForm& form, const TControl& control) {
  for (TComponent* component : form.Components()) {
    auto* search = dynamic_cast<TBtnPesquisa*>(component);
    if (!search || search->Associate != &control) continue;
    if (!search->Showing() || !search->EnabledInParents()) return false;
    search->UserClick();
    return true;
  }
  return false;
}

bool acceleratorKey(TForm& form, QChar letter) {
  for (TComponent* component : form.Components()) {
    auto* button = dynamic_cast<TButtonFlat*>(component);
    // Passed over here, so a later button with the same letter can take it.
    if (!button || !button->Showing() || !button->EnabledInParents()) continue;
    const QString caption = button->Caption();
    const qsizetype mark = caption.indexOf(QLatin1Char('&'));
    if (mark < 0 || mark + 1 >= caption.size()) continue;
    if (caption[mark + 1].toLower() != letter.toLower()) continue;
    button->UserClick();
    return true;
  }
  return false;
}

}  // namespace rqm::web
