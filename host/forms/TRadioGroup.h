// A group of exclusive choices shown as radio buttons.
#pragma once

#include <QStringList>

#include "host/forms/TControl.h"

class TRadioGroup : public TControl {
 public:
  TRadioGroup(TForm& owner, QString name);
  QStringList Items() const { return items_; }
  void SetItems(const QStringList& items);
  int Columns = 1;
  int ItemIndex() const { return itemIndex_; }
  // From code; raises OnClick when the choice changes.
  void SetItemIndex(int index);
  bool AcceptsFocus() const override { return true; }
  // What a person does: focuses the group, then chooses item `index`.
  bool UserSelect(int index);

 protected:
  // Before a person's choice changes the item: false refuses it.
  virtual bool beforeSelect() { return true; }
  virtual void itemChanged(bool fromData) {}
  void showItemIndex(int index);

 private:
  void applyIndex(int index, bool fromData);
  QStringList items_;
  int itemIndex_ = -1;
};
