/*
 * Keeps a tree of menu items in which Insert and Remove change the parent's list and the item's
 * parent_ together. Setters and list changes report through Changed. A person's click first checks
 * the item and its ancestors and then runs Click inside the form's dispatch, while code that calls
 * Click directly skips those checks.
 */
#include "host/forms/Menus.h"

#include <QStringList>

#include "host/forms/TForm.h"

namespace rqm {
// Trims and lowers each part, so "Ctrl + L" becomes "ctrl+l". The parts keep their order, so the
// order of modifiers counts in a comparison.
QString normalizedShortCut(const QString& shortCut) {
  QStringList parts = shortCut.split(QLatin1Char('+'), Qt::SkipEmptyParts);
  for (QString& part : parts)
    part = part.trimmed().toLower();
  return parts.join(QLatin1Char('+'));
}
}  // namespace rqm

TMenuItem::TMenuItem(TForm& owner, QString name) : TComponent(owner, std::move(name)) {}

void TMenuItem::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Changed();
}

void TMenuItem::SetShortCut(const QString& shortCut) {
  if (shortCut == shortCut_) return;
  shortCut_ = shortCut;
  Changed();
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

void TMenuItem::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed();
}

void TMenuItem::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed();
}

void TMenuItem::SetHint(const QString& hint) {
  hint_ = hint;
  Changed();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  return int(items_.indexOf(const_cast<TMenuItem*>(item)));
}

void TMenuItem::Add(TMenuItem* item) {
  Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
  // Detaching first keeps the item in one list only. Within the same parent the index therefore
  // counts after the removal: moving A to 2 in A, B, C gives B, C, A.
  if (item->parent_) item->parent_->Remove(item);
  // An index out of range goes to the nearer end: -1 inserts first, 99 appends.
  items_.insert(qBound(0, index, Count()), item);
  item->parent_ = this;
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  if (items_.removeOne(item)) {
    item->parent_ = nullptr;
    Changed();
  }
}

bool TMenuItem::EnabledInParents() const {
  for (const TMenuItem* i = this; i; i = i->parent_)
    if (!i->enabled_) return false;
  return true;
}

bool TMenuItem::VisibleInParents() const {
  for (const TMenuItem* i = this; i; i = i->parent_)
    if (!i->visible_) return false;
  return true;
}

// Searches depth first, an item before its children. Disabled and hidden items match too;
// UserClick is what refuses them. The empty test keeps an item without a short cut from matching
// an empty request.
TMenuItem* TMenuItem::FindShortCut(const QString& shortCut) {
  const QString wanted = rqm::normalizedShortCut(shortCut);
  if (!shortCut_.isEmpty() && rqm::normalizedShortCut(shortCut_) == wanted) return this;
  for (TMenuItem* item : items_)
    if (TMenuItem* found = item->FindShortCut(shortCut)) return found;
  return nullptr;
}

void TMenuItem::Click() {
  // Toggled before OnClick, so the handler sees the new state.
  if (AutoCheck) SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

bool TMenuItem::UserClick() {
  if (!EnabledInParents() || !VisibleInParents() || IsSeparator()) return false;
  return Form().Dispatch([this] { Click(); });
}

TMenu::TMenu(TForm& owner, QString name)
    : TComponent(owner, name),
      root_(std::make_unique<TMenuItem>(owner, name + QLatin1String(".Items"))) {}
