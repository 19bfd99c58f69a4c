// The desktop's page keys, taken in the session as the desktop's view takes them
// (shell/FormView): Ctrl+PgDown and Ctrl+Tab show the next page, Ctrl+PgUp and Ctrl+Shift+Tab
// the previous one; inside a control that uses Tab itself Ctrl+Tab leaves that control instead.
#pragma once

class TControl;
class TForm;

namespace rqm::web {

// True when Tab moves inside `control` (a grid with dgTabs, a memo), so Ctrl+Tab leaves it.
bool usesTab(const TControl& control);
// The next (`step` 1) or previous (-1) enabled page of the page control the focus is in, else
// of the form's first shown one; the focus goes to the new page's first control when it was on
// the pages or went out of sight. False when there is no page to go to.
bool showNextPage(TForm& form, int step);

}  // namespace rqm::web
