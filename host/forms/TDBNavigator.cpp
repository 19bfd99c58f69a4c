/*
 * Maps navigator buttons to calls on the linked record set. ButtonEnabled works out from the set's
 * state and position whether a button may be pressed, and UserClick asks it before running
 * BtnClick through userAction. Code that calls BtnClick directly skips that check and needs only a
 * record set. Data and state changes reported by the link end in Changed, as the answers of
 * ButtonEnabled may then differ.
 */
#include "host/forms/TDBNavigator.h"

#include "host/forms/TForm.h"
#include "host/forms/UserInterfacePort.h"

TDBNavigator::TDBNavigator(TForm& owner, QString name)
    : TControl(owner, std::move(name)), link_(*this) {
  link_.onDataChange = [this] { Changed(); };
  link_.onStateChange = [this] { Changed(); };
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const {
  TClientDataSet* set = link_.dataSet();
  if (!Enabled() || !set || !set->Active() || !VisibleButtons.contains(button)) return false;
  const bool editing = link_.editing();
  switch (button) {
    case nbFirst:
    case nbPrior:
      return !set->IsEmpty() && !set->Bof();
    case nbNext:
    case nbLast:
      return !set->IsEmpty() && !set->Eof();
    case nbInsert:
      return !editing;
    case nbDelete:
      return !set->IsEmpty();
    case nbEdit:
      return !editing && !set->IsEmpty();
    case nbPost:
    case nbCancel:
      return editing;
    case nbRefresh:
      return !editing;
  }
  return false;
}

// BeforeAction runs ahead of the operation and OnClick after it. An exception from the operation,
// or a declined delete question, leaves before OnClick, so OnClick means the button's action went
// through.
void TDBNavigator::BtnClick(TNavigateBtn button) {
  TClientDataSet* set = link_.dataSet();
  if (!set) return;
  if (BeforeAction) BeforeAction(this, button);
  switch (button) {
    case nbFirst:
      set->First();
      break;
    case nbPrior:
      set->Prior();
      break;
    case nbNext:
      set->Next();
      break;
    case nbLast:
      set->Last();
      break;
    case nbInsert:
      set->Insert();
      break;
    case nbDelete:
      if (ConfirmDelete && !rqm::userInterface().askYesNo(QStringLiteral("Excluir o registro?")))
        return;
      set->Delete();
      break;
    case nbEdit:
      set->Edit();
      break;
    case nbPost:
      set->Post();
      break;
    case nbCancel:
      set->Cancel();
      break;
    case nbRefresh:
      break;  // the record set is in memory: nothing to read again
  }
  if (OnClick) OnClick(this, button);
}

bool TDBNavigator::UserClick(TNavigateBtn button) {
  if (!ButtonEnabled(button)) return false;
  return userAction([&] { BtnClick(button); }, false);
}
