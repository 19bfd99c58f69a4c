// Menus: the main menu, pop-up menus and their items.
#pragma once

#include <QList>
#include <memory>

#include "host/forms/TComponent.h"

class TMenuItem : public TComponent {
 public:
  TMenuItem(TForm& owner, QString name);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool IsSeparator() const { return caption_ == QLatin1String("-"); }
  // A short cut in the portable text form: "Ctrl+L", "F5", "Ctrl+Del".
  QString ShortCut() const { return shortCut_; }
  void SetShortCut(const QString& shortCut);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  QString Hint() const { return hint_; }
  void SetHint(const QString& hint);
  bool AutoCheck = false;  // a click toggles Checked

  TMenuItem* Parent() const { return parent_; }
  int Count() const { return int(items_.size()); }
  TMenuItem* Items(int index) const { return items_.value(index); }
  const QList<TMenuItem*>& ItemList() const { return items_; }
  int IndexOf(const TMenuItem* item) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);

  bool EnabledInParents() const;
  bool VisibleInParents() const;
  // The item, here or below, that carries the short cut; nullptr if none.
  TMenuItem* FindShortCut(const QString& shortCut);

  // From code: toggles an AutoCheck item, then raises OnClick.
  virtual void Click();
  // What a person does: only an enabled, shown item, inside the form's dispatch.
  bool UserClick();

  TNotifyEvent OnClick;

 private:
  QString caption_, shortCut_, hint_;
  bool enabled_ = true, checked_ = false, visible_ = true;
  TMenuItem* parent_ = nullptr;
  QList<TMenuItem*> items_;
};

class TMenu : public TComponent {
 public:
  TMenu(TForm& owner, QString name);
  TMenuItem& Items() { return *root_; }
  const TMenuItem& Items() const { return *root_; }

 private:
  std::unique_ptr<TMenuItem> root_;
};

class TMainMenu : public TMenu {
 public:
  using TMenu::TMenu;
};

class TPopupMenu : public TMenu {
 public:
  using TMenu::TMenu;
};

namespace rqm {
// The canonical text of a short cut, for comparing ("ctrl+l" and "Ctrl+L" are one).
QString normalizedShortCut(const QString& shortCut);
}  // namespace rqm
