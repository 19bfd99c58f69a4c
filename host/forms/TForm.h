// A form: owns its controls and data objects, knows the focused control, shows and closes
// itself through the user-interface port, and runs every person-triggered handler in its
// dispatch.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "host/data/TClientDataSet.h"
#include "host/data/TDataSource.h"
#include "host/forms/Dialogs.h"
#include "host/forms/FormLayout.h"
#include "host/forms/TControl.h"

class TMenuItem;
class TMenu;
class TMainMenu;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormStyle { fsNormal, fsMDIChild, fsDialog };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TObject {
 public:
  explicit TForm(QString name);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  QString Name() const { return name_; }
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  TFormStyle FormStyle = TFormStyle::fsNormal;
  int Width = 0, Height = 0;  // preferred size for the view, 0 for its choice

  // Runs the creation handler (OnCreate); call it once the object is fully built.
  // rqm::createForm and TApplication::CreateForm do it for you.
  void AfterConstruction();

  // Creates a component owned by the form; controls go into `parent` (nullptr: the form's
  // client area), menu items into the parent menu item.
  template <class T, class P = std::nullptr_t>
  T* Create(const QString& name, P parent = nullptr) {
    auto owned = std::make_unique<T>(*this, name);
    T* component = owned.get();
    adopt(std::move(owned));
    if constexpr (!std::is_same_v<P, std::nullptr_t>) attach(component, parent);
    return component;
  }
  // One line of a form's layout table: creates the component owned by the form under `name`,
  // stores it in the form's typed member, places it into `parent` and applies the attributes
  // of host/forms/FormLayout.h in order.
  template <class T, class P, class... Attributes>
  T* Declare(T*& member, const QString& name, P parent, const Attributes&... attributes) {
    member = Create<T>(name, parent);
    (applyAttribute(*member, attributes), ...);
    return member;
  }

  TClientDataSet* CreateDataSet(const QString& name);
  TDataSource* CreateDataSource(const QString& name, TClientDataSet* dataSet = nullptr);

  // Makes a record set or data source that the form does not own (a lookup query's rows, say)
  // findable by name; its owner keeps it for the form's whole life.
  void Expose(TClientDataSet& dataSet);
  void Expose(TDataSource& dataSource);

  TComponent* FindComponent(const QString& name) const;
  template <class T>
  T* Find(const QString& name) const {
    return dynamic_cast<T*>(FindComponent(name));
  }
  TDataSource* FindDataSource(const QString& name) const;
  TClientDataSet* FindDataSet(const QString& name) const;
  QList<TComponent*> Components() const;
  // The controls placed directly on the form, in creation order.
  QList<TControl*> TopLevelControls() const;
  // Every control in the order Tab visits them: those with a tab order by it, then the others
  // in creation order.
  QList<TControl*> TabOrderedControls() const;

  // Focus. The focused control is the one that has the focus; the active control is the one
  // the form gives the focus to when it is shown and nothing is focused yet.
  TControl* FocusedControl() const { return focused_; }
  TControl* ActiveControl() const { return focused_ ? focused_ : activeControl_; }
  void SetActiveControl(TControl* control);
  // Moves the focus: the focused control's exit (and that of the containers it leaves) runs
  // first; a failure there propagates and the focus stays where it was. Then the containers
  // entered and the control get their enter events.
  bool FocusControl(TControl* control);
  // Called by a control that is being destroyed, and when controls are hidden or disabled:
  // a focused control that can no longer have the focus loses it, without events.
  void controlUnavailable(TControl* control);
  void revalidateFocus();
  bool Destroying() const { return destroying_; }

  // Runs a person-triggered operation: EAbort ends it silently, any other failure is shown
  // through the port as an error. True when the operation completed.
  bool Dispatch(const std::function<void()>& operation);

  // Showing and closing, through the user-interface port.
  void Show();
  int ShowModal();
  void Close();
  void Hide();
  bool Visible() const { return visible_; }
  bool Modal() const { return modal_; }
  int ModalResult() const { return modalResult_; }
  // On a modal form, a result other than mrNone closes the form.
  void SetModalResult(int result);
  // Makes the form the active one; raises OnActivate when it was not.
  void Activate();
  bool Active() const;

  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu) { menu_ = menu; }
  // A person pressed a short cut ("Ctrl+L"): clicks the enabled menu item that carries it.
  bool UserShortCut(const QString& shortCut);

  TNotifyEvent OnCreate, OnShow, OnActivate, OnDeactivate, OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  // The view follows the form through these; the id removes a listener that goes first.
  int AddChangeListener(std::function<void(TForm&)> listener);
  void RemoveChangeListener(int id);

  // Binds an event to a handler method of the form, which runs on the form object itself
  // (virtual handlers run the override). A handler that takes a pointer where the event passes
  // a reference gets the address.
  template <class F, class R, class... E, class... P>
  void Bind(std::function<R(E...)>& event, void (F::*handler)(P...)) {
    static_assert(sizeof...(E) == sizeof...(P), "the handler takes other arguments");
    static_assert(std::is_base_of_v<TForm, F>, "the handler is no method of a form");
    F* form = static_cast<F*>(this);
    event = [form, handler](E... arguments) {
      (form->*handler)(bindArgument<P>(std::forward<E>(arguments))...);
    };
  }
  // Asks the view to draw the form again.
  void Repaint() { changed(); }

 private:
  template <class T, class A>
  static void applyAttribute(T& component, const A& attribute) {
    rqm::layout::apply(component, attribute);
  }
  template <class P, class A>
  static decltype(auto) bindArgument(A&& argument) {
    if constexpr (std::is_pointer_v<P> && !std::is_pointer_v<std::remove_cvref_t<A>>)
      return &argument;
    else
      return std::forward<A>(argument);
  }

  void adopt(std::unique_ptr<TComponent> component);
  void attach(TControl* control, TWinControl* parent);
  void attach(TMenuItem* item, TMenuItem* parent);
  void attach(TMenuItem* item, TMenu* parent);
  void setVisible(bool visible);
  void changed();
  void focusFirst();

  QString name_;
  QString caption_;
  // Destroyed in reverse order: components (which unlink from data sources) go first.
  std::vector<std::unique_ptr<TClientDataSet>> dataSets_;
  std::vector<std::unique_ptr<TDataSource>> dataSources_;
  std::vector<std::unique_ptr<TComponent>> components_;
  std::vector<TClientDataSet*> exposedDataSets_;
  std::vector<TDataSource*> exposedDataSources_;
  QHash<QString, TComponent*> byName_;
  TControl* focused_ = nullptr;
  TControl* activeControl_ = nullptr;
  TMainMenu* menu_ = nullptr;
  bool visible_ = false;
  bool modal_ = false;
  int modalResult_ = mrNone;
  bool focusing_ = false;
  bool destroying_ = false;
  std::vector<std::pair<int, std::function<void(TForm&)>>> listeners_;
  int nextListener_ = 1;
};

namespace rqm {
// Builds a form and runs its creation handler; a failing creation leaves no form behind.
template <class F, class... A>
std::unique_ptr<F> createForm(A&&... args) {
  auto form = std::make_unique<F>(std::forward<A>(args)...);
  form->AfterConstruction();
  return form;
}
}  // namespace rqm
