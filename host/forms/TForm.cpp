/*
 * Owns a form's components and data objects, moves the focus between its controls and runs its
 * showing and closing. Show and ShowModal make the form visible, pick a first control and activate
 * the form; Close asks the handlers and ends in Hide. focused_ holds the current control and
 * activeControl_ the one to start with, and both are cleared when their control becomes
 * unavailable. Dispatch catches failures of the operations run through it, and changed tells the
 * listeners that the view must follow.
 */
#include "host/forms/TForm.h"

#include <algorithm>

#include "host/data/Exceptions.h"
#include "host/forms/Menus.h"
#include "host/forms/TApplication.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/UserInterfacePort.h"

namespace {
// The containers of a control, innermost first.
QList<TWinControl*> containersOf(const TControl* control) {
  QList<TWinControl*> chain;
  for (TWinControl* p = control ? control->Parent() : nullptr; p; p = p->Parent())
    chain.append(p);
  return chain;
}

bool isInside(const TControl* control, const TControl* container) {
  // The walk starts at the control itself, so a control counts as inside itself.
  for (const TControl* c = control; c; c = c->Parent())
    if (c == container) return true;
  return false;
}

// Sets a flag for the length of a block and restores its former value on leaving, also when an
// exception ends the block.
struct FlagScope {
  bool& flag;
  bool saved;
  explicit FlagScope(bool& f) : flag(f), saved(f) { flag = true; }
  ~FlagScope() { flag = saved; }
};
}  // namespace

TForm::TForm(QString name) : name_(std::move(name)) {}

TForm::~TForm() {
  destroying_ = true;
  focused_ = nullptr;
  // Components go one by one, last created first, while the data sources and record sets they may
  // be linked to still exist. Data sources then go before the record sets.
  while (!components_.empty())
    components_.pop_back();
  while (!dataSources_.empty())
    dataSources_.pop_back();
  while (!dataSets_.empty())
    dataSets_.pop_back();
  Application().formDestroyed(this);
}

void TForm::SetCaption(const QString& caption) {
  caption_ = caption;
  changed();
}

void TForm::AfterConstruction() {
  if (OnCreate) OnCreate(this);
}

void TForm::adopt(std::unique_ptr<TComponent> component) {
  // A component without a name is owned but cannot be found by name. A duplicate name throws
  // before anything is stored, and the unique_ptr then destroys the refused component.
  if (!component->Name().isEmpty()) {
    if (byName_.contains(component->Name()))
      throw Exception(QStringLiteral("O formulário %1 já tem um componente chamado %2.")
                          .arg(name_, component->Name()));
    byName_.insert(component->Name(), component.get());
  }
  components_.push_back(std::move(component));
}

void TForm::attach(TControl* control, TWinControl* parent) {
  control->SetParent(parent);
}
void TForm::attach(TMenuItem* item, TMenuItem* parent) {
  parent->Add(item);
}
void TForm::attach(TMenuItem* item, TMenu* parent) {
  parent->Items().Add(item);
}

TClientDataSet* TForm::CreateDataSet(const QString& name) {
  dataSets_.push_back(std::make_unique<TClientDataSet>(name));
  return dataSets_.back().get();
}

TDataSource* TForm::CreateDataSource(const QString& name, TClientDataSet* dataSet) {
  dataSources_.push_back(std::make_unique<TDataSource>(name, dataSet));
  return dataSources_.back().get();
}

void TForm::Expose(TClientDataSet& dataSet) {
  exposedDataSets_.push_back(&dataSet);
}

void TForm::Expose(TDataSource& dataSource) {
  exposedDataSources_.push_back(&dataSource);
}

TComponent* TForm::FindComponent(const QString& name) const {
  return byName_.value(name);
}

// The form's own data sources are searched before the exposed ones, so an owned one wins when
// names are equal.
TDataSource* TForm::FindDataSource(const QString& name) const {
  for (const auto& ds : dataSources_)
    if (ds->Name() == name) return ds.get();
  for (TDataSource* ds : exposedDataSources_)
    if (ds->Name() == name) return ds;
  return nullptr;
}

TClientDataSet* TForm::FindDataSet(const QString& name) const {
  for (const auto& ds : dataSets_)
    if (ds->Name() == name) return ds.get();
  for (TClientDataSet* ds : exposedDataSets_)
    if (ds->Name() == name) return ds;
  return nullptr;
}

QList<TComponent*> TForm::Components() const {
  QList<TComponent*> list;
  for (const auto& c : components_)
    list.append(c.get());
  return list;
}

QList<TControl*> TForm::TabOrderedControls() const {
  QList<TControl*> ordered, rest;
  for (const auto& c : components_)
    if (auto* control = dynamic_cast<TControl*>(c.get()))
      (control->TabOrder() >= 0 ? ordered : rest).append(control);
  // The stable sort keeps creation order among equal tab orders: controls created with 2, -1, 0, 2
  // come out as 0, 2, 2, -1, the two 2s in their original order.
  std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
    return a->TabOrder() < b->TabOrder();
  });
  return ordered + rest;
}

QList<TControl*> TForm::TopLevelControls() const {
  QList<TControl*> list;
  for (const auto& c : components_)
    if (auto* control = dynamic_cast<TControl*>(c.get()); control && !control->Parent())
      list.append(control);
  return list;
}

void TForm::SetActiveControl(TControl* control) {
  // While the form is hidden the control is only remembered; focusFirst uses it when the form is
  // shown.
  activeControl_ = control;
  if (visible_ && control && control->CanFocus()) FocusControl(control);
}

bool TForm::FocusControl(TControl* target) {
  if (target == focused_) return true;
  if (target && !target->CanFocus()) return false;
  if (focusing_) {
    // A handler of the focus change in progress moves the focus itself: no events again.
    focused_ = target;
    return true;
  }
  FlagScope scope(focusing_);
  TControl* old = focused_;
  // Both container chains are taken before any handler runs. Moving from a control in panel A on
  // page P to one in panel B on P exits the control and A, then enters B and the new control; P is
  // in both chains and gets no event.
  const QList<TWinControl*> left = containersOf(old);
  const QList<TWinControl*> entered = containersOf(target);
  // focused_ still names the old control here, so an exception from an exit leaves the focus in
  // place and FlagScope resets focusing_.
  if (old) old->DoExit();
  for (TWinControl* container : left)
    if (!entered.contains(container)) container->DoExit();
  if (focused_ != old) return focused_ == target;  // an exit handler moved the focus
  focused_ = target;
  if (target) activeControl_ = target;
  // The chain is innermost first, so it is walked backwards to enter outer containers before inner
  // ones.
  for (auto it = entered.rbegin(); it != entered.rend(); ++it)
    if (!left.contains(*it)) (*it)->DoEnter();
  if (target) target->DoEnter();
  changed();
  return true;
}

void TForm::controlUnavailable(TControl* control) {
  // The test covers controls nested in the given one, since hiding or destroying a container takes
  // the focus from its contents too.
  if (focused_ && isInside(focused_, control)) focused_ = nullptr;
  if (activeControl_ && isInside(activeControl_, control)) activeControl_ = nullptr;
}

void TForm::revalidateFocus() {
  if (focused_ && !focused_->CanFocus()) focused_ = nullptr;
}

bool TForm::Dispatch(const std::function<void()>& operation) {
  try {
    operation();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const Exception& e) {
    rqm::userInterface().showError(e.Message());
  } catch (const std::exception& e) {
    rqm::userInterface().showError(QString::fromLocal8Bit(e.what()));
  }
  return false;
}

void TForm::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (visible) {
    if (OnShow) OnShow(this);
  } else {
    if (OnHide) OnHide(this);
  }
  changed();
}

void TForm::focusFirst() {
  if (focused_) return;
  TControl* target = activeControl_ && activeControl_->CanFocus() ? activeControl_ : nullptr;
  if (!target) {
    QList<TControl*> candidates;
    for (const auto& c : components_)
      if (auto* control = dynamic_cast<TControl*>(c.get()); control && control->CanFocus())
        candidates.append(control);
    // Entry controls before buttons and containers that take the focus (a page control), then
    // tab order.
    auto rank = [](TControl* c) {
      // Pairs compare by kind first, then tab order, with a negative tab order sorted last in its
      // kind. An edit with tab order 5 therefore goes before a TButtonFlat with 0.
      const int kind = dynamic_cast<TWinControl*>(c) ? 2 : dynamic_cast<TButtonFlat*>(c) ? 1 : 0;
      return std::pair(kind, c->TabOrder() < 0 ? INT_MAX : c->TabOrder());
    };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](TControl* a, TControl* b) { return rank(a) < rank(b); });
    target = candidates.value(0);
  }
  // Dispatch keeps a failing enter or exit handler from breaking off Show or ShowModal.
  if (target) Dispatch([&] { FocusControl(target); });
}

void TForm::Show() {
  setVisible(true);
  rqm::userInterface().showForm(*this);
  focusFirst();
  Activate();
}

int TForm::ShowModal() {
  if (modal_) throw Exception(QStringLiteral("O formulário %1 já está aberto.").arg(name_));
  TForm* previous = Application().ActiveForm();
  // Cleared first, so the result of an earlier showing cannot be returned by this one.
  modalResult_ = mrNone;
  modal_ = true;
  // The destructor undoes the modal state on every way out, including an exception. It hides the
  // form if it is still visible and makes the previously active form active again.
  struct ModalScope {
    TForm& form;
    TForm* previous;
    ~ModalScope() {
      form.modal_ = false;
      if (form.visible_) form.setVisible(false);
      Application().setActiveForm(previous);
    }
  } scope{*this, previous};
  setVisible(true);
  focusFirst();
  Activate();
  rqm::userInterface().showModal(*this);
  // The value is copied before the scope's destructor runs, so an OnHide handler raised there
  // cannot alter what the caller gets.
  return modalResult_;
}

// Either handler can keep the form open: OnCloseQuery by clearing canClose, OnClose by choosing
// caNone. Each other action hides the form here.
void TForm::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  // A modal form closed without a result reports mrCancel.
  if (modal_ && modalResult_ == mrNone) modalResult_ = mrCancel;
  Hide();
}

void TForm::Hide() {
  if (!visible_) return;
  setVisible(false);
  if (Application().ActiveForm() == this) Application().setActiveForm(nullptr);
  rqm::userInterface().closeForm(*this);
}

void TForm::SetModalResult(int result) {
  // Stored before Close, which would otherwise find mrNone and put mrCancel in its place.
  modalResult_ = result;
  if (modal_ && result != mrNone) {
    Close();
    if (visible_) modalResult_ = mrNone;  // OnClose refused
  }
}

bool TForm::Active() const {
  return Application().ActiveForm() == this;
}

void TForm::Activate() {
  if (Active()) return;
  TForm* previous = Application().ActiveForm();
  // The active form is switched before the events, so both handlers see this form as active. Each
  // runs in its own Dispatch, so a failing OnDeactivate does not prevent OnActivate.
  Application().setActiveForm(this);
  if (previous && previous->OnDeactivate)
    previous->Dispatch([previous] { previous->OnDeactivate(previous); });
  if (OnActivate) Dispatch([this] { OnActivate(this); });
}

bool TForm::UserShortCut(const QString& shortCut) {
  if (!menu_) return false;
  TMenuItem* item = menu_->Items().FindShortCut(shortCut);
  return item && item->UserClick();
}

int TForm::AddChangeListener(std::function<void(TForm&)> listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void TForm::RemoveChangeListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void TForm::changed() {
  // The loop runs over a copy, so a listener may add or remove listeners while being called. One
  // removed during the round is still called in it.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners)
    listener(*this);
}
