/*
 * Finds the page control a key is meant for, picks the page to show and keeps the focus on a
 * control that can be seen. A key's path is pagesFor, nextPage, then selectPageByKey. For
 * commands, activePages has to be taken before the command runs and followChosenPages called after
 * it, as the two are compared. The functions that move the focus all do so through focusFirstOn.
 */
#include "shell/keys/PageKeys.h"

#include "host/forms/TDBGrid.h"
#include "host/forms/TEdit.h"
#include "host/forms/TForm.h"
#include "host/forms/TPageControl.h"

namespace rqm::keyboard {

bool usesTab(const TControl& control) {
  if (dynamic_cast<const TMemo*>(&control)) return true;
  const auto* grid = dynamic_cast<const TDBGrid*>(&control);
  return grid && grid->Options().testFlag(dgTabs) && !grid->Options().testFlag(dgRowSelect);
}

TPageControl* pagesFor(const TForm& form, const TControl* focus) {
  TPageControl* first = nullptr;
  for (TComponent* component : form.Components()) {
    auto* pages = dynamic_cast<TPageControl*>(component);
    if (!pages || !pages->Showing()) continue;
    // Kept as the fallback while the scan goes on looking for the one that holds the focus.
    if (!first) first = pages;
    if (focus && (focus == pages || focus->IsInside(pages))) return pages;
  }
  return first;
}

TTabSheet* nextPage(const TPageControl& pages, int step) {
  const QList<TTabSheet*> all = pages.Pages();
  const int count = int(all.size());
  const int from = int(all.indexOf(pages.ActivePage()));
  // Starting at 1 and stopping before count leaves out the active page itself, so a lone page
  // gives none.
  for (int i = 1; i < count; ++i) {
    // % keeps the sign of a negative number, hence the added count: with 4 pages, one step back
    // from page 0 is -1, which becomes 3.
    TTabSheet* page = all[((from + step * i) % count + count) % count];
    if (page->Visible() && page->TabVisible() && page->Enabled()) return page;
  }
  return nullptr;
}

bool selectPageByKey(TForm& form, TPageControl& pages, TTabSheet& page) {
  if (!pages.UserSelectPage(&page)) return false;
  // A focus that is still in sight, such as on a control outside the pages, is left alone. The
  // result is true even if no control on the page takes the focus.
  if (TControl* focused = form.FocusedControl();
      !focused || focused == &pages || !focused->Showing())
    focusFirstOn(form, page);
  return true;
}

bool focusFirstOn(TForm& form, const TTabSheet& page) {
  // A control whose UserFocus returns false does not end the search; the next in tab order is
  // tried.
  for (TControl* control : form.TabOrderedControls())
    if (control->IsInside(&page) && control->CanFocus() && control->UserFocus()) return true;
  return false;
}

ActivePages activePages(const TForm& form) {
  ActivePages pages;
  for (TComponent* component : form.Components())
    if (auto* control = dynamic_cast<TPageControl*>(component))
      pages.append({control, control->ActivePage()});
  return pages;
}

void followChosenPages(TForm& form, const ActivePages& before) {
  // The snapshot holds plain pointers, so the page controls must still exist after the command.
  for (const auto& [pages, was] : before) {
    TTabSheet* page = pages->ActivePage();
    if (!page || page == was || !pages->Showing()) continue;
    if (TControl* focused = form.FocusedControl(); focused && focused->IsInside(page)) continue;
    focusFirstOn(form, *page);
  }
}

bool repairLostFocus(TForm& form) {
  TControl* focused = form.FocusedControl();
  // A form with no focused control at all is left as it is; only a focus that is out of sight is
  // moved.
  if (!focused || focused->Showing() || !form.Visible()) return false;
  for (TComponent* component : form.Components()) {
    auto* pages = dynamic_cast<TPageControl*>(component);
    if (!pages || !pages->Showing() || !pages->ActivePage()) continue;
    if (focusFirstOn(form, *pages->ActivePage())) return true;
  }
  return false;
}

}  // namespace rqm::keyboard
