/*
 * Implements the bound controls that need more than the common edit behaviour: dates, labels and
 * radio groups. Record changes arrive through the link's onDataChange and repaint the control; a
 * user's choice marks the link modified and goes back through onUpdateData.
 */
#include "host/forms/DBCtrls.h"

QString TDBDateEditPlus::textOfField(TField& field, bool) const {
  const QDateTime value = field.AsDateTime();
  if (!value.isValid()) return {};
  if (SaveTime && value.time() != QTime(0, 0))
    return value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  return value.date().toString(QStringLiteral("dd/MM/yyyy"));
}

void TDBDateEditPlus::writeField(TField& field) {
  // Blank text passes CheckValidDate but yields no date, so it is handled first and clears the
  // field.
  if (rqm::isBlankDateText(Text())) {
    field.Clear();
    return;
  }
  CheckValidDate();
  QDateTime date = GetDate();
  if (SaveTime) {
    // GetDate gives midnight, so the time already in the field is carried over to the new date.
    const QDateTime old = field.AsDateTime();
    if (old.isValid()) date.setTime(old.time());
  }
  field.SetAsDateTime(date);
}

TDBText::TDBText(TForm& owner, QString name) : TLabel(owner, std::move(name)), link_(*this) {
  TFont font = Font();
  font.Bold = false;
  SetFont(font);
  link_.onDataChange = [this] {
    TField* f = link_.field();
    SetCaption(f && link_.active() ? f->DisplayText() : QString());
  };
}

TDBRadioGroup::TDBRadioGroup(TForm& owner, QString name)
    : TRadioGroup(owner, std::move(name)), link_(*this) {
  link_.onDataChange = [this] { refresh(); };
  link_.onUpdateData = [this] {
    if (TField* f = link_.field()) {
      if (ItemIndex() < 0)
        f->Clear();
      else
        f->SetText(valueOf(ItemIndex()));
    }
  };
}

void TDBRadioGroup::SetValues(const QStringList& values) {
  values_ = values;
  refresh();
}

QString TDBRadioGroup::valueOf(int index) const {
  if (index < 0) return {};
  // An item past the end of the values falls back to its caption: with items Sim, Não and the
  // single value S, item 1 stands for Não.
  return index < values_.size() ? values_[index] : Items().value(index);
}

QString TDBRadioGroup::Value() const {
  return valueOf(ItemIndex());
}

void TDBRadioGroup::refresh() {
  TField* f = link_.field();
  int index = -1;
  if (f && link_.active()) {
    const QString text = f->Text();
    // The search does not stop at a match, so the last of several equal values is chosen; without
    // a match the index stays -1.
    for (int i = 0; i < Items().size(); ++i)
      if (valueOf(i) == text) index = i;
  }
  showItemIndex(index);
  link_.reset();
}

void TDBRadioGroup::DoExit() {
  link_.updateRecord();
  TRadioGroup::DoExit();
}

bool TDBRadioGroup::beforeSelect() {
  return link_.edit();
}

void TDBRadioGroup::itemChanged(bool fromData) {
  // Changes that come from the record are not marked, or showing a record would count as editing
  // it.
  if (!fromData) link_.setModified();
}
