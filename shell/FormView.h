// The desktop view of one form of the control model: its widgets built from the form's
// declaration (parents, cells, alignment, sizes), its main menu with short cuts, and the focus
// kept where the model has it.
#pragma once

#include <QHash>
#include <QWidget>
#include <memory>
#include <vector>

#include "host/forms/TForm.h"
#include "shell/ControlView.h"

class QMenuBar;
class QMenu;
class QAction;
class QGridLayout;
class TTabSheet;
class TPageControl;

namespace rqm::shell {

class FormView : public QWidget {
 public:
  explicit FormView(TForm& form, QWidget* parent = nullptr);
  ~FormView() override;

  TForm& form() const { return form_; }
  QWidget* widgetOf(const TControl* control) const;
  ControlView* viewOf(const TControl* control) const;
  QAction* actionOf(const TMenuItem* item) const { return actions_.value(item); }
  QMenuBar* menuBar() const { return menuBar_; }

  // A person moved the desktop's focus onto the widget of `control`: the model's focus follows
  // (the focused control's exit runs first), and the desktop's focus goes back when the model
  // refuses.
  void personFocused(TControl& control, Qt::FocusReason reason);
  // Puts the desktop's focus on the widget of the model's focused control, and scrolls its page
  // to it.
  void applyModelFocus();
  // The dialog keys: Enter presses the form's default button, Escape its cancel button (a
  // modal form without one closes). False when the form has no such button.
  bool dialogKey(int key);
  // F4 and Alt+Down on a control with a search button beside it: the search opens. False when
  // no enabled search button stands for `control`.
  bool openSearchOf(const TControl& control);
  // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDown, Ctrl+PgUp: the next or previous page. Inside a
  // control that uses Tab itself (a grid, a memo), Ctrl+Tab leaves it for the next control.
  void pageKey(int step, bool tabKey);
  // What shows a page in its tab widget: the scroll area around it.
  QWidget* pageHolder(const TTabSheet* page) const { return pageHolders_.value(page); }
  // Shows every control's state again.
  void syncAll();
  // While the widgets are being built, their signals are the view's own doing, not a person's.
  bool building() const { return building_; }

 private:
  void build();
  void buildChildren(QWidget* area, const QList<TControl*>& children);
  void buildControl(TControl& control, QWidget* parent);
  void applyTabOrder();
  void buildMenu();
  void addPageKeys();
  void focusNext(QWidget* from, bool forward);
  // The control whose widget holds the desktop's focus (or a widget inside it), if any.
  TControl* controlWithFocus() const;
  void ensureVisible(QWidget* widget);
  void addMenuItems(QMenu* menu, TMenuItem& parent);
  QAction* menuAction(TMenuItem& item, QWidget* owner);
  void syncMenuItem(TMenuItem& item);
  void formChanged();
  void repairLostFocus();

  TForm& form_;
  std::vector<std::unique_ptr<ControlView>> views_;
  QHash<const TControl*, ControlView*> byControl_;
  QHash<const TMenuItem*, QAction*> actions_;
  QHash<const TTabSheet*, QWidget*> pageHolders_;
  std::vector<std::pair<TMenuItem*, int>> menuListeners_;
  QMenuBar* menuBar_ = nullptr;
  bool applyingFocus_ = false;
  bool building_ = true;
  bool repairScheduled_ = false;
};

}  // namespace rqm::shell
