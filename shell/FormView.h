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
  // Puts the desktop's focus on the widget of the model's focused control.
  void applyModelFocus();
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
  void addMenuItems(QMenu* menu, TMenuItem& parent);
  QAction* menuAction(TMenuItem& item, QWidget* owner);
  void syncMenuItem(TMenuItem& item);
  void formChanged();

  TForm& form_;
  std::vector<std::unique_ptr<ControlView>> views_;
  QHash<const TControl*, ControlView*> byControl_;
  QHash<const TMenuItem*, QAction*> actions_;
  std::vector<std::pair<TMenuItem*, int>> menuListeners_;
  QMenuBar* menuBar_ = nullptr;
  bool applyingFocus_ = false;
  bool building_ = true;
};

}  // namespace rqm::shell
