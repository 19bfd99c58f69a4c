// The record navigator: buttons that move through, insert, edit, post and cancel records.
#pragma once

#include <QList>
#include <QStringList>

#include "host/forms/FieldLink.h"
#include "host/forms/TControl.h"

enum TNavigateBtn {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh
};

class TDBNavigator : public TControl {
 public:
  TDBNavigator(TForm& owner, QString name);
  TDataSource* DataSource() const { return link_.dataSource(); }
  void SetDataSource(TDataSource* source) { link_.setDataSource(source); }

  QList<TNavigateBtn> VisibleButtons{nbFirst,  nbPrior, nbNext, nbLast,   nbInsert,
                                     nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};
  QStringList Hints;  // one per button in TNavigateBtn order; empty for none
  bool ConfirmDelete = true;

  // Whether a button can be pressed now, from the record set's state and position.
  bool ButtonEnabled(TNavigateBtn button) const;
  // From code: does what the button does.
  void BtnClick(TNavigateBtn button);
  // What a person does: only an enabled, visible button, inside the form's dispatch.
  bool UserClick(TNavigateBtn button);

  std::function<void(TObject*Sender, TNavigateBtn Button)> BeforeAction, OnClick;

 private:
  rqm::FieldLink link_;
};
