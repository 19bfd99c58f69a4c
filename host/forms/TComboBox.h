// A drop-down list, with (csDropDown) or without (csDropDownList) free typing.
#pragma once

#include <QStringList>

#include "host/forms/TEdit.h"

enum class TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TCustomEdit {
 public:
  TComboBox(TForm& owner, QString name);
  TComboBoxStyle Style = TComboBoxStyle::csDropDown;
  QStringList Items() const { return items_; }
  void SetItems(const QStringList& items);
  // The item whose text is shown, or -1.
  int ItemIndex() const;
  // From code; the text becomes the item's (OnChange when it differs).
  void SetItemIndex(int index);
  // What a person does: focuses the box and picks item `index`.
  bool UserSelect(int index);

 protected:
  bool consumeKey(QChar key) override;

 private:
  QStringList items_;
};
