/*
 * Works out where Ctrl+Tab and the page keys lead inside a form. showNextPage takes its page
 * control from pagesOfFocus, walks round the pages until one may be shown, selects it through the
 * person-level call and then sees that the focus is not left behind.
 */
#include "web/session/PageKeys.h"

#include "host/forms/TDBGrid.h"
#include "host/forms/TEdit.h"
#include "host/forms/TForm.h"
#include "host/forms/TPageControl.h"

namespace rqm::web {

namespace {

// The page control the focus is in, else the form's first shown one.
TPageControl* pagesOfFocus(const TForm& form) {
  TPageControl* first = nullptr;
  const TControl* focused = form.FocusedControl();
  for (TComponent* component : form.Components()) {
    auto* pages = dynamic_cast<TPageControl*>(component);
    if (!pages || !pages->Showing()) continue;
    if (!first) first = pages;
    if (focused && (focused == pages || focused->IsInside(pages))) return pages;
  }
  return first;
}

}  // namespace

bool usesTab(const TControl& control) {
  if (dynamic_cast<const TMemo*>(&control)) return true;
  const auto* grid = dynamic_cast<const TDBGrid*>(&control);
  return grid && grid->Options().testFlag(dgTabs) && !grid->Options().testFlag(dgRowSelect);
}

bool showNextPage(TForm& form, int step) {
  TPageControl* pages = pagesOfFocus(form);
  if (!pages) return false;
  const QList<TTabSheet*> all = pages->Pages();
  const int count = int(all.size());
  const int from = int(all.indexOf(pages->ActivePage()));
  for (int i = 1; i < count; ++i) {
    // In C++ the remainder of a negative number is negative, so count is added before the second
    // remainder: with 3 pages, from 0 and step -1, -1 becomes 2, the last page.
    TTabSheet* page = all[((from + step * i) % count + count) % count];
    if (!page->Visible() || !page->TabVisible() || !page->Enabled()) continue;
    // A page that will not be selected ends the search; the ones after it are not tried.
    if (!pages->UserSelectPage(page)) return false;
    if (TControl* focused = form.FocusedControl();
        !focused || focused == pages || !focused->Showing())
      for (TControl* control : form.TabOrderedControls())
        if (control->IsInside(page) && control->CanFocus() && control->UserFocus()) break;
    return true;
  }
  return false;
}

}  // namespace rqm::web
