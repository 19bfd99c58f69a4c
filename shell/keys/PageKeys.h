// The page keys of a form of the control model, decided once for the desktop's view and the web
// page: Ctrl+PgDown and Ctrl+Tab show the next page, Ctrl+PgUp and Ctrl+Shift+Tab the previous
// one; inside a control that uses Tab itself, Ctrl+Tab and Ctrl+Shift+Tab leave that control
// instead (the views move the focus, each in its own tab order).
#pragma once

#include <QList>
#include <QPair>

class TControl;
class TForm;
class TPageControl;
class TTabSheet;

namespace rqm::keyboard {

// True when Tab moves inside `control` (a grid with dgTabs that selects cells, a memo).
bool usesTab(const TControl& control);

// The shown page control that holds `focus` (or is it), else the form's first shown one.
TPageControl* pagesFor(const TForm& form, const TControl* focus);
// The next (`step` 1) or previous (-1) page that is shown with its tab and enabled, round the
// end; none when there is no other.
TTabSheet* nextPage(const TPageControl& pages, int step);
// A person's page change by key: the page is selected (its OnChanging may refuse), and the
// focus goes to its first control when it was on the pages themselves or went out of sight.
bool selectPageByKey(TForm& form, TPageControl& pages, TTabSheet& page);
// The first control on `page`, in tab order, that takes the focus as a person's move.
bool focusFirstOn(TForm& form, const TTabSheet& page);

// The active page of each of the form's page controls, taken before a command (a menu entry)
// that may show another one.
using ActivePages = QList<QPair<TPageControl*, TTabSheet*>>;
ActivePages activePages(const TForm& form);
// A command that showed a page is the person's move to it: the focus goes along, to the new
// page's first control, unless it is on that page already.
void followChosenPages(TForm& form, const ActivePages& before);
// A page shown from code (a rule, a menu entry) can leave the focus on a control out of sight,
// where no key reaches it: the first control of a shown page control's active page takes it.
// True when the focus moved.
bool repairLostFocus(TForm& form);

}  // namespace rqm::keyboard
