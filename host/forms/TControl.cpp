/*
 * Holds the state of a control and tells listeners when it changes. Changes that can cost a
 * control the focus also make the form recheck it, before the listeners hear of them. The User
 * methods and userAction run inside the form's Dispatch, while SetFocus goes straight to
 * FocusControl.
 */
#include "host/forms/TControl.h"

#include "host/data/Exceptions.h"
#include "host/forms/TForm.h"

TControl::TControl(TForm& owner, QString name) : TComponent(owner, std::move(name)) {}

TControl::~TControl() {
  // While the whole form is being destroyed, neither its focus nor the parent's list is updated.
  if (Form().Destroying()) return;
  Form().controlUnavailable(this);
  if (parent_) parent_->controls_.removeOne(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) parent_->controls_.removeOne(this);
  parent_ = parent;
  if (parent_) parent_->controls_.append(this);
  parentChanged();
  // The new parent may be hidden or disabled, so a focused control, or one inside this control,
  // may have lost its right to the focus.
  Form().revalidateFocus();
  Changed();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Only disabling can take the focus away, so enabling skips the check; SetVisible does likewise.
  if (!enabled) Form().revalidateFocus();
  Changed();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!visible) Form().revalidateFocus();
  Changed();
}

void TControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TControl::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Changed();
}

void TControl::SetHint(const QString& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  Changed();
}

void TControl::SetDisabledHint(const QString& reason) {
  if (reason == disabledHint_) return;
  disabledHint_ = reason;
  Changed();
}

void TControl::SetShowHint(bool show) {
  if (show == showHint_) return;
  showHint_ = show;
  Changed();
}

void TControl::SetFont(const TFont& font) {
  if (font == font_) return;
  font_ = font;
  Changed();
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  Changed();
}

void TControl::SetCell(int row, int column, int rowSpan, int columnSpan) {
  cell_ = TLayoutCell{row, column, rowSpan, columnSpan};
  Changed();
}

void TControl::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
  Changed();
}

void TControl::SetTabOrder(int order) {
  tabOrder_ = order;
  Changed();
}

bool TControl::IsInside(const TWinControl* container) const {
  for (const TWinControl* p = parent_; p; p = p->Parent())
    if (p == container) return true;
  return false;
}

bool TControl::Showing() const {
  if (!visible_) return false;
  // ChildrenShowing by default asks the parent's own Showing, so the question climbs to the
  // outermost control; one without a parent counts as shown when it is visible.
  return parent_ ? parent_->ChildrenShowing() : true;
}

bool TControl::EnabledInParents() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

bool TControl::CanFocus() const {
  return AcceptsFocus() && Showing() && EnabledInParents();
}

bool TControl::Focused() const {
  return Form().FocusedControl() == this;
}

bool TControl::SetFocus() {
  return Form().FocusControl(this);
}

bool TControl::UserFocus() {
  if (!CanFocus()) return false;
  bool moved = false;
  Form().Dispatch([&] { moved = Form().FocusControl(this); });
  // The focus is checked again because enter and exit handlers may have moved it on.
  return moved && Focused();
}

void TControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TControl::DoExit() {
  if (OnExit) OnExit(this);
}

bool TControl::userAction(const std::function<void()>& operation, bool takesFocus) {
  if (!Showing() || !EnabledInParents()) return false;
  return Form().Dispatch([&] {
    if (takesFocus && AcceptsFocus() && !Focused()) {
      // Aborting here keeps the operation from running on a control that did not get the focus,
      // for example when the exit of the previous control refused.
      if (!Form().FocusControl(this) || !Focused()) throw EAbort();
    }
    operation();
  });
}
