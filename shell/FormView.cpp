/*
 * Turns a form of the model into nested Qt widgets and keeps the two in step while the view lives.
 * The constructor builds the menu, the controls and the tab order, then copies the model's state
 * onto them; later changes of the form and its menu items come back through listeners. Keys, menu
 * clicks and focus moves go the other way, into the model's person-level operations, and
 * applyModelFocus then puts the desktop's focus where the model has it. Work that may show a
 * message or close the form is handed to runWhenNoCallWaits, and several of those callbacks hold
 * the view by QPointer because it can be gone when they run.
 */
#include "shell/FormView.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "host/forms/Menus.h"
#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TPageControl.h"
#include "shell/OffThreadCalls.h"
#include "shell/keys/DialogKeys.h"
#include "shell/keys/PageKeys.h"

namespace rqm::shell {

FormView::FormView(TForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName(form.Name());
  build();
  // Up to here personFocused ignores focus events, so creating widgets cannot move the model's
  // focus.
  building_ = false;
  QPointer<FormView> self(this);
  // A form keeps its listeners for its whole life: the view may go first.
  form.AddChangeListener([self](TForm&) {
    if (self) self->formChanged();
  });
  // Needs the finished build: it walks the registered views and menu actions.
  syncAll();
  setWindowTitle(form.Caption());
  // Unless both measures are positive, the size is left to the layout.
  if (form.Width > 0 && form.Height > 0) resize(form.Width, form.Height);
}

FormView::~FormView() {
  // The menu items belong to the form and can outlive this view, while their listeners capture a
  // bare `this`; without the removal a later change of an item would call into a destroyed view.
  for (const auto& [item, id] : menuListeners_)
    item->RemoveChangeListener(id);
  // The views unregister from their controls before the widgets go.
  views_.clear();
}

// Gives null for a null control or one that has no view here, so callers can pass FocusedControl()
// unchecked and test the result.
QWidget* FormView::widgetOf(const TControl* control) const {
  ControlView* view = viewOf(control);
  return view ? view->widget() : nullptr;
}

ControlView* FormView::viewOf(const TControl* control) const {
  return byControl_.value(control);
}

void FormView::build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  buildMenu();
  if (menuBar_) layout->setMenuBar(menuBar_);
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  layout->addWidget(client, 1);
  buildChildren(client, form_.TopLevelControls());
  // Comes after buildChildren because it links widgets that must all exist by then.
  applyTabOrder();
  addPageKeys();
}

void FormView::applyTabOrder() {
  // Controls with a tab order of their own come in that order; the others keep the order they
  // were declared in.
  QList<ControlView*> ordered;
  for (const auto& view : views_)
    if (view->control().AcceptsFocus() && view->control().TabOrder() >= 0)
      ordered.append(view.get());
  // A stable sort, so controls with equal tab orders stay in the order their views were
  // registered.
  std::stable_sort(ordered.begin(), ordered.end(), [](ControlView* a, ControlView* b) {
    return a->control().TabOrder() < b->control().TabOrder();
  });
  // A search button follows the field it stands beside.
  for (int i = 0; i < ordered.size(); ++i)
    for (const auto& view : views_)
      if (auto* search = dynamic_cast<TBtnPesquisa*>(&view->control());
          search && search->TabStop && search->Associate == &ordered[i]->control()) {
        // The button goes right behind its field and the index steps over it. With fields A, B and
        // a button for A the list becomes A, button, B, and the outer loop goes on with B.
        ordered.insert(i + 1, view.get());
        ++i;
      }
  for (int i = 1; i < ordered.size(); ++i)
    QWidget::setTabOrder(ordered[i - 1]->widget(), ordered[i]->widget());
}

// Creates the control's view and registers it before going down into its children. The order
// matters: buildChildren and the page loop fetch the new widget through widgetOf straight after
// this returns.
void FormView::buildControl(TControl& control, QWidget* parent) {
  std::unique_ptr<ControlView> view = createControlView(*this, control, parent);
  ControlView* raw = view.get();
  byControl_.insert(&control, raw);
  views_.push_back(std::move(view));
  if (auto* pages = dynamic_cast<TPageControl*>(&control)) {
    auto* tabs = static_cast<QTabWidget*>(raw->widget());
    for (TTabSheet* page : pages->Pages()) {
      // A page smaller than its controls scrolls instead of cutting them off.
      auto* holder = new QScrollArea(tabs);
      holder->setObjectName(page->Name() + QStringLiteral("_scroll"));
      holder->setFrameShape(QFrame::NoFrame);
      // The page grows with the tab when there is room, and scroll bars appear once the tab is
      // smaller than the page's minimum size.
      holder->setWidgetResizable(true);
      // The holder is no control of the model, so it must not be a stop of its own for the Tab
      // key.
      holder->setFocusPolicy(Qt::NoFocus);
      pageHolders_.insert(page, holder);
      buildControl(*page, holder);
      holder->setWidget(widgetOf(page));
      tabs->addTab(holder, page->Caption());
    }
    // The pages are already built inside their scroll holders; the general container branch below
    // is not meant for them.
    return;
  }
  if (auto* container = dynamic_cast<TWinControl*>(&control); container && raw->childArea())
    buildChildren(raw->childArea(), container->Controls());
}

// Lays out one container in the manner of the model's alignments: tops, then a middle row of
// lefts, centre and rights, then bottoms. The children are first sorted into lists, since the
// layout needs them by alignment and not in declared order. Unaligned children with a cell row of
// 0 or more go to that grid cell; a negative row means no cell was given.
void FormView::buildChildren(QWidget* area, const QList<TControl*>& children) {
  auto* outer = new QVBoxLayout(area);
  const bool bare = qobject_cast<QTabWidget*>(area->parentWidget()) ||
                    area->objectName() == QLatin1String("client");
  outer->setContentsMargins(bare ? 2 : 4, bare ? 2 : 4, bare ? 2 : 4, bare ? 2 : 4);
  outer->setSpacing(4);
  QList<TControl*> tops, bottoms, lefts, rights, clients, placed, unplaced;
  for (TControl* child : children) {
    switch (child->Align()) {
      case TAlign::alTop:
        tops.append(child);
        break;
      case TAlign::alBottom:
        bottoms.append(child);
        break;
      case TAlign::alLeft:
        lefts.append(child);
        break;
      case TAlign::alRight:
        rights.append(child);
        break;
      case TAlign::alClient:
        clients.append(child);
        break;
      case TAlign::alNone:
        (child->Cell().Row >= 0 ? placed : unplaced).append(child);
        break;
    }
  }
  // Bars at the top and bottom keep the height they ask for; the client area takes the rest.
  auto bar = [this](TControl* c, Qt::Orientation across) {
    QWidget* w = widgetOf(c);
    QSizePolicy policy = w->sizePolicy();
    if (across == Qt::Horizontal)
      policy.setVerticalPolicy(QSizePolicy::Maximum);
    else
      policy.setHorizontalPolicy(QSizePolicy::Maximum);
    w->setSizePolicy(policy);
    return w;
  };
  for (TControl* c : tops) {
    buildControl(*c, area);
    outer->addWidget(bar(c, Qt::Horizontal));
  }
  auto* middle = new QHBoxLayout;
  outer->addLayout(middle, 1);
  for (TControl* c : lefts) {
    buildControl(*c, area);
    middle->addWidget(bar(c, Qt::Vertical));
  }
  auto* centre = new QVBoxLayout;
  middle->addLayout(centre, 1);
  if (!placed.isEmpty() || !unplaced.isEmpty()) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    // The first pass measures the grid before anything is added. A cell at row 2, column 1
    // spanning 2 rows and 3 columns gives nextRow 4 and lastColumn 3.
    int nextRow = 0, lastColumn = 0;
    for (TControl* c : placed) {
      const TLayoutCell& cell = c->Cell();
      nextRow = std::max(nextRow, cell.Row + cell.RowSpan);
      lastColumn = std::max(lastColumn, cell.Column + cell.ColumnSpan - 1);
    }
    for (TControl* c : placed) {
      buildControl(*c, area);
      const TLayoutCell& cell = c->Cell();
      grid->addWidget(widgetOf(c), cell.Row, cell.Column, cell.RowSpan, cell.ColumnSpan);
    }
    // Controls without a cell are stacked below the placed ones, one to a row across the full
    // width.
    for (TControl* c : unplaced) {
      buildControl(*c, area);
      grid->addWidget(widgetOf(c), nextRow++, 0, 1, lastColumn + 1);
    }
    // Cells keep their natural width. The last run of columns in which no control stands is a
    // spacer that takes what is left of the row (a screen code or a total at the right); without
    // one, the room stays empty at the right.
    QSet<int> used;
    for (TControl* c : placed)
      for (int column = c->Cell().Column; column < c->Cell().Column + c->Cell().ColumnSpan;
           ++column)
        used.insert(column);
    // Searches from the right for a column no placed control covers. With columns 0 to 2 and 5 in
    // use the spacer is 4; with 0 to 3 all in use the search ends at -1 and the spacer becomes 4,
    // just past the last. With unplaced controls alone it is column 0, so they get the whole
    // width.
    int spacer = lastColumn;
    while (spacer >= 0 && used.contains(spacer))
      --spacer;
    if (spacer < 0) spacer = lastColumn + 1;
    grid->setColumnStretch(spacer, 1);
    centre->addLayout(grid);
  }
  for (TControl* c : clients) {
    buildControl(*c, area);
    centre->addWidget(widgetOf(c), 1);
  }
  // Without a client control to fill the centre, the stretch keeps the grid at the top.
  if (clients.isEmpty()) centre->addStretch(1);
  for (TControl* c : rights) {
    buildControl(*c, area);
    middle->addWidget(bar(c, Qt::Vertical));
  }
  // The first control aligned to the bottom is the lowest.
  for (auto it = bottoms.rbegin(); it != bottoms.rend(); ++it) {
    buildControl(**it, area);
    outer->addWidget(bar(*it, Qt::Horizontal));
  }
}

void FormView::buildMenu() {
  TMainMenu* menu = form_.Menu();
  if (!menu) return;
  menuBar_ = new QMenuBar(this);
  // Keeps the bar inside the form's own window on platforms that would move it to a menu bar
  // shared by the desktop.
  menuBar_->setNativeMenuBar(false);
  for (TMenuItem* top : menu->Items().ItemList()) {
    QMenu* sub = menuBar_->addMenu(top->Caption());
    sub->setObjectName(top->Name());
    // A submenu is registered by its menuAction, so syncMenuItem can treat it like an ordinary
    // item.
    actions_.insert(top, sub->menuAction());
    menuListeners_.emplace_back(top, top->AddChangeListener([this](TComponent& c) {
      syncMenuItem(static_cast<TMenuItem&>(c));
    }));
    addMenuItems(sub, *top);
  }
}

// Fills a menu from the item's children and calls itself for items that have children of their
// own.
void FormView::addMenuItems(QMenu* menu, TMenuItem& parent) {
  for (TMenuItem* item : parent.ItemList()) {
    if (item->IsSeparator()) {
      QAction* separator = menu->addSeparator();
      actions_.insert(item, separator);
      continue;
    }
    if (item->Count() > 0) {
      QMenu* sub = menu->addMenu(item->Caption());
      actions_.insert(item, sub->menuAction());
      addMenuItems(sub, *item);
      continue;
    }
    menu->addAction(menuAction(*item, menu));
  }
}

QAction* FormView::menuAction(TMenuItem& item, QWidget* owner) {
  auto* action = new QAction(owner);
  action->setObjectName(item.Name());
  // The short cut works while the focus is anywhere in this form, and in no other form.
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // The shortcut context refers to the widgets an action was added to, so the action must be added
  // to the view itself as well as to its menu.
  addAction(action);
  connect(action, &QAction::triggered, this, [this, &item] {
    const keyboard::ActivePages pagesBefore = keyboard::activePages(form_);
    item.UserClick();
    // Qt flips a checkable action by itself when it is triggered; this puts back the check mark
    // the model decided on.
    syncMenuItem(item);
    keyboard::followChosenPages(form_, pagesBefore);
    applyModelFocus();
  });
  actions_.insert(&item, action);
  menuListeners_.emplace_back(&item, item.AddChangeListener([this](TComponent& c) {
    syncMenuItem(static_cast<TMenuItem&>(c));
  }));
  return action;
}

// Copies an item's state to its action. Check mark and shortcut are set just for leaf items below
// the top level, and an item that neither checks itself nor is checked stays uncheckable.
void FormView::syncMenuItem(TMenuItem& item) {
  QAction* action = actions_.value(&item);
  if (!action) return;
  if (!item.IsSeparator()) action->setText(item.Caption());
  action->setEnabled(item.Enabled());
  action->setVisible(item.Visible());
  if (item.Count() == 0 && !item.IsSeparator() && item.Parent() &&
      item.Parent() != &form_.Menu()->Items()) {
    action->setCheckable(item.AutoCheck || item.Checked());
    action->setChecked(item.Checked());
    action->setShortcut(QKeySequence::fromString(item.ShortCut()));
  }
}

void FormView::syncAll() {
  for (const auto& view : views_)
    view->sync();
  for (auto it = actions_.begin(); it != actions_.end(); ++it)
    syncMenuItem(*const_cast<TMenuItem*>(it.key()));
}

// Reports a focus move made by a person to the model. Other reasons, such as the window becoming
// active again, are dropped, as are moves that applyModelFocus makes itself.
void FormView::personFocused(TControl& control, Qt::FocusReason reason) {
  if (applyingFocus_ || building_) return;
  if (reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason &&
      reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
    return;
  if (control.Focused()) return;
  // After the desktop's focus event: the exit may show a message box, which must not open
  // inside a focus change.
  TControl* target = &control;
  runWhenNoCallWaits(this, [this, target] {
    // Unless the desktop's focus went elsewhere meanwhile (the model moved it).
    QWidget* widget = widgetOf(target);
    QWidget* now = QApplication::focusWidget();
    // No focus widget at all counts as still there; a part inside the control's widget does too.
    const bool stillThere = !now || !widget || now == widget || widget->isAncestorOf(now);
    if (stillThere && !target->Focused()) target->UserFocus();
    // The model may have kept or moved its focus during UserFocus, so the desktop is brought back
    // to the model's choice.
    applyModelFocus();
  });
  ensureVisible(widgetOf(&control));
}

void FormView::applyModelFocus() {
  TControl* focused = form_.FocusedControl();
  QWidget* widget = widgetOf(focused);
  if (!widget || !widget->isVisible()) return;
  QWidget* current = QApplication::focusWidget();
  // A composite widget may hold the focus in an inner part; setting it again would take it away
  // from that part.
  if (current && (current == widget || widget->isAncestorOf(current))) return;
  // setFocus delivers its focus events before it returns, and the flag makes personFocused ignore
  // them.
  applyingFocus_ = true;
  widget->setFocus(Qt::OtherFocusReason);
  applyingFocus_ = false;
  ensureVisible(widget);
}

// Scrolls the nearest enclosing scroll area within this view, leaving a margin of 8 pixels around
// the widget.
void FormView::ensureVisible(QWidget* widget) {
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w && w != this;
       w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
      area->ensureWidgetVisible(widget, 8, 8);
      return;
    }
}

void FormView::formChanged() {
  setWindowTitle(form_.Caption());
  if (ControlView* view = viewOf(form_.FocusedControl())) view->sync();
  applyModelFocus();
  // A burst of changes schedules a single repair. The flag is cleared before the repair runs, so a
  // change raised by the repair itself can schedule another.
  if (!repairScheduled_) {
    repairScheduled_ = true;
    QPointer<FormView> self(this);
    runWhenNoCallWaits(this, [self] {
      if (!self) return;
      self->repairScheduled_ = false;
      self->repairLostFocus();
    });
  }
}

void FormView::repairLostFocus() {
  if (!isVisible()) return;
  if (keyboard::repairLostFocus(form_)) applyModelFocus();
}

// Handles Enter and Escape and returns whether the key is used up. Outcomes other than Press and
// Close need no delayed work and are answered at once; for those two the key counts as taken
// before the action has run.
bool FormView::dialogKey(int key) {
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (!enter && key != Qt::Key_Escape) return false;
  const keyboard::DialogKey action = keyboard::dialogKeyOf(form_, enter);
  if (action.outcome != keyboard::DialogKey::Outcome::Press &&
      action.outcome != keyboard::DialogKey::Outcome::Close)
    return action.taken();
  const TControl* before = form_.FocusedControl();
  // Not inside the key's own handling: the button may show a message or close the dialog.
  QPointer<FormView> self(this);
  runWhenNoCallWaits(this, [self, action, before] {
    if (!self) return;
    keyboard::perform(self->form_, action);
    // The action may have destroyed the view or hidden the form, so both are checked again before
    // the focus is touched. A model focus that has moved since the key was pressed is left alone
    // here.
    if (action.button && self && self->form_.Visible() && self->form_.FocusedControl() == before)
      self->applyModelFocus();
  });
  return true;
}

// Returns false when the control has no search button. True means the click is scheduled, not that
// the search has run.
bool FormView::openSearchOf(const TControl& control) {
  TBtnPesquisa* search = keyboard::searchOf(form_, control);
  if (!search) return false;
  QPointer<FormView> self(this);
  runWhenNoCallWaits(this, [self, search] {
    if (!self) return;
    search->UserClick();
    if (self) self->applyModelFocus();
  });
  return true;
}

void FormView::addPageKeys() {
  // Shift with Tab can arrive as Backtab or as Tab, so the backward move is listed in both forms.
  // The tabKey mark separates the Tab combinations from the Page keys, which pageKey treats
  // differently.
  const struct {
    QKeySequence keys;
    int step;
    bool tabKey;
  } moves[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1, true},
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1, true},
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1, true},
               {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1, false},
               {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1, false}};
  for (const auto& move : moves) {
    auto* action = new QAction(this);
    action->setShortcut(move.keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this,
            [this, step = move.step, tabKey = move.tabKey] { pageKey(step, tabKey); });
  }
}

// Climbs from the focused widget to the nearest ancestor that shows a control, so an inner editor
// is traced to its control. Null when no such ancestor lies below this view.
TControl* FormView::controlWithFocus() const {
  for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
    for (const auto& view : views_)
      if (view->widget() == w) return &view->control();
  return nullptr;
}

void FormView::pageKey(int step, bool tabKey) {
  QWidget* current = QApplication::focusWidget();
  TControl* focus = current && isAncestorOf(current) ? controlWithFocus() : nullptr;
  // In a control that uses Tab for itself, Ctrl+Tab is the way out to the next field and turns no
  // page. Ctrl+PageDown and Ctrl+PageUp skip this branch.
  if (tabKey && focus && keyboard::usesTab(*focus)) {
    focusNext(current, step > 0);
    return;
  }
  TPageControl* pages = keyboard::pagesFor(form_, focus);
  TTabSheet* page = pages ? keyboard::nextPage(*pages, step) : nullptr;
  if (!page) return;
  QPointer<FormView> self(this);
  runWhenNoCallWaits(this, [self, pages, page] {
    if (!self || !keyboard::selectPageByKey(self->form_, *pages, *page)) return;
    if (self) self->applyModelFocus();
  });
}

// Walks Qt's circular focus chain until it is back at the start, in which case the focus stays
// put. Hidden, disabled and non-Tab widgets are passed over, as are those that hand their focus to
// a proxy.
void FormView::focusNext(QWidget* from, bool forward) {
  for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain();
       w && w != from; w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (!isAncestorOf(w) || !w->isVisible() || !w->isEnabled()) continue;
    if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
    // The Tab reasons are among those personFocused accepts, so the move can reach the model like
    // a plain Tab.
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return;
  }
}

}  // namespace rqm::shell
