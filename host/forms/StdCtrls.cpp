// Behaviour of the simple controls: labels, containers, images, boxes, groups, lists, buttons
// and pages.
#include <algorithm>

#include "host/data/Exceptions.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TCheckBox.h"
#include "host/forms/TComboBox.h"
#include "host/forms/TForm.h"
#include "host/forms/TImage.h"
#include "host/forms/TLabel.h"
#include "host/forms/TPageControl.h"
#include "host/forms/TPanel.h"
#include "host/forms/TRadioGroup.h"

namespace {
TFont boldFont() {
  TFont font;
  font.Bold = true;
  return font;
}
}  // namespace

TLabel::TLabel(TForm& owner, QString name) : TControl(owner, std::move(name)) {
  SetFont(boldFont());
}

TPanel::TPanel(TForm& owner, QString name) : TWinControl(owner, std::move(name)) {}

TGroupBox::TGroupBox(TForm& owner, QString name) : TWinControl(owner, std::move(name)) {
  SetFont(boldFont());
}

void TImage::SetPicture(const QString& name) {
  picture_ = name;
  Changed();
}

void TImage::SetBitmap(TBitmap bitmap) {
  bitmap_ = std::move(bitmap);
  Changed();
}

// Check box

TCheckBox::TCheckBox(TForm& owner, QString name) : TControl(owner, std::move(name)) {}

// Setting the box from code raises OnClick as well. An unchanged value returns early, so a handler
// that sets the same value again does not call itself.
void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed();
  if (OnClick) OnClick(this);
}

bool TCheckBox::UserCheck(bool checked) {
  return userAction([&] { SetChecked(checked); }, true);
}

// Radio button

TRadioButton::TRadioButton(TForm& owner, QString name) : TControl(owner, std::move(name)) {}

// Checking a button unchecks the other radio buttons under the same parent, or among the form's
// top-level controls when it has none. They are cleared before OnClick runs, so the handler finds
// one checked button. Buttons that become unchecked raise no OnClick.
void TRadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (checked) {
    const QList<TControl*> siblings = Parent() ? Parent()->Controls() : Form().TopLevelControls();
    for (TControl* c : siblings)
      if (auto* other = dynamic_cast<TRadioButton*>(c); other && other != this && other->checked_) {
        other->checked_ = false;
        other->Changed();
      }
  }
  Changed();
  if (checked && OnClick) OnClick(this);
}

bool TRadioButton::UserClick() {
  return userAction([&] { SetChecked(true); }, true);
}

// Radio group

TRadioGroup::TRadioGroup(TForm& owner, QString name) : TControl(owner, std::move(name)) {
  TFont font;
  font.Bold = true;
  SetFont(font);
}

void TRadioGroup::SetItems(const QStringList& items) {
  items_ = items;
  // A selection past the end of the new list is dropped: index 3 with two items becomes -1. This
  // path calls neither itemChanged nor OnClick. An index still in range stays, even if its text is
  // now another.
  if (itemIndex_ >= items_.size()) itemIndex_ = -1;
  Changed();
}

void TRadioGroup::SetItemIndex(int index) {
  applyIndex(index, false);
}

void TRadioGroup::showItemIndex(int index) {
  applyIndex(index, true);
}

// Shared path for selections by code and by data; fromData suppresses OnClick, so showing a record
// does not look like a choice. An index out of range counts as -1, no selection: 5 among three
// items clears the group. The index is stored first, so itemChanged and OnClick read the new one.
void TRadioGroup::applyIndex(int index, bool fromData) {
  if (index < -1 || index >= items_.size()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Changed();
  itemChanged(fromData);
  if (!fromData && OnClick) OnClick(this);
}

bool TRadioGroup::UserSelect(int index) {
  return userAction(
      [&] {
        if (index < 0 || index >= items_.size() || index == itemIndex_) return;
        // Asked only when the selection would really change; a refusal leaves the old one in
        // place.
        if (!beforeSelect()) return;
        SetItemIndex(index);
      },
      true);
}

// Combo box

TComboBox::TComboBox(TForm& owner, QString name) : TCustomEdit(owner, std::move(name)) {}

void TComboBox::SetItems(const QStringList& items) {
  items_ = items;
  Changed();
}

int TComboBox::ItemIndex() const {
  // The index is derived from the text: text that matches no item gives -1, and duplicate items
  // give the first.
  return int(items_.indexOf(Text()));
}

void TComboBox::SetItemIndex(int index) {
  SetText(index >= 0 && index < items_.size() ? items_[index] : QString());
}

bool TComboBox::UserSelect(int index) {
  return userAction(
      [&] {
        if (index < 0 || index >= items_.size() || index == ItemIndex()) return;
        // No character was typed, so a null one is passed; a refusal keeps the current text.
        if (!beforeTyping(QChar())) return;
        SetItemIndex(index);
      },
      true);
}

bool TComboBox::consumeKey(QChar key) {
  if (Style != TComboBoxStyle::csDropDownList) return false;
  // A list without free text: a typed character picks the next item that starts with it.
  const int start = ItemIndex();
  // Starts after the current item and wraps round, trying the current one last. With three items,
  // start 2 tries 0, 1, 2; start -1, no match, also begins at 0. An empty list never enters the
  // loop, so the remainder by its size is not taken.
  for (int k = 1; k <= items_.size(); ++k) {
    const int i = (start + k + int(items_.size())) % int(items_.size());
    if (items_[i].startsWith(key, Qt::CaseInsensitive)) {
      SetItemIndex(i);
      break;
    }
  }
  // The key counts as handled even when no item matches.
  return true;
}

// Flat button

TButtonFlat::TButtonFlat(TForm& owner, QString name) : TControl(owner, std::move(name)) {}

void TButtonFlat::SetGlyph(const QString& glyph) {
  glyph_ = glyph;
  Changed();
}

void TButtonFlat::SetDown(bool down) {
  if (down == down_) return;
  down_ = down;
  Changed();
}

void TButtonFlat::Click() {
  if (OnClick) OnClick(this);
  // Read after OnClick, so the handler can still change the result, or set mrNone to leave the
  // form's result alone.
  if (ModalResult != mrNone) Form().SetModalResult(ModalResult);
}

bool TButtonFlat::UserClick() {
  return userAction([&] { Click(); }, false);
}

// Pages

TTabSheet::TTabSheet(TForm& owner, QString name) : TWinControl(owner, std::move(name)) {}

TPageControl* TTabSheet::PageControl() const {
  return dynamic_cast<TPageControl*>(Parent());
}

void TTabSheet::SetTabVisible(bool visible) {
  if (visible == tabVisible_) return;
  tabVisible_ = visible;
  // The flag must already be set here, since the focus is checked against the new state.
  Form().revalidateFocus();
  Changed();
}

bool TTabSheet::ChildrenShowing() const {
  const TPageControl* pages = PageControl();
  // A sheet outside a page control has no rival pages, so its own Showing decides.
  return Showing() && (!pages || pages->ActivePage() == this);
}

void TTabSheet::parentChanged() {
  // The first page of a page control is its active page until told otherwise.
  if (TPageControl* pages = PageControl(); pages && !pages->ActivePage())
    pages->SetActivePage(this);
}

// Counts all pages, including those with hidden tabs; -1 without a page control.
int TTabSheet::PageIndex() const {
  const TPageControl* pages = PageControl();
  return pages ? int(pages->Pages().indexOf(const_cast<TTabSheet*>(this))) : -1;
}

TPageControl::TPageControl(TForm& owner, QString name) : TWinControl(owner, std::move(name)) {}

// Built anew from the child controls on each call, in their order, skipping children that are not
// sheets.
QList<TTabSheet*> TPageControl::Pages() const {
  QList<TTabSheet*> pages;
  for (TControl* c : Controls())
    if (auto* page = dynamic_cast<TTabSheet*>(c)) pages.append(page);
  return pages;
}

int TPageControl::ActivePageIndex() const {
  return int(Pages().indexOf(active_));
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page == active_) return;
  // A page of another control is ignored, while null is accepted and leaves no page active.
  if (page && page->PageControl() != this) return;
  active_ = page;
  Form().revalidateFocus();
  Changed();
}

// True only when the page really changed: a hidden or disabled page, a refusal by OnChanging and
// the page already active all give false. OnChanging runs while the old page is still active,
// OnChange after the switch. SetActivePage called from code raises neither.
bool TPageControl::UserSelectPage(TTabSheet* page) {
  if (!page || page->PageControl() != this || !page->TabVisible() || !page->Visible() ||
      !page->Enabled())
    return false;
  bool changed = false;
  userAction(
      [&] {
        if (page == active_) return;
        bool allow = true;
        if (OnChanging) OnChanging(this, allow);
        if (!allow) return;
        SetActivePage(page);
        changed = true;
        if (OnChange) OnChange(this);
      },
      true);
  return changed;
}
