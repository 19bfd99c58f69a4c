/*
 * Carries one lookup from the click to the moved data source: prepare, check for rows, ask the
 * person, move, then notify.
 */
#include "host/forms/TBtnPesquisa.h"

#include "host/forms/FieldLink.h"
#include "host/forms/SearchRows.h"
#include "host/forms/UserInterfacePort.h"

TBtnPesquisa::TBtnPesquisa(TForm& owner, QString name) : TButtonFlat(owner, std::move(name)) {
  SetHint(QStringLiteral("Pesquisar"));
  SetGlyph(QStringLiteral("pesquisar"));
}

void TBtnPesquisa::Click() {
  if (!DataSource) {
    if (OnClick) OnClick(this);
    return;
  }
  bool go = true;
  if (OnBeforePesq) OnBeforePesq(this, go);
  if (!go) return;
  // Checked only after OnBeforePesq, because that handler may be what fills the rows.
  if (!rqm::hasRows(DataSource)) {
    rqm::userInterface().showInformation(EmptyError);
    return;
  }
  const std::optional<int> picked =
      rqm::userInterface().pesquisar(rqm::searchRequestFor(*DataSource, Title));
  // The position is tested as an optional, so a picked row 0 still counts as a pick.
  if (!picked) return;
  rqm::moveToRecord(*DataSource->DataSet(), *picked);
  if (OnAfterPesq) OnAfterPesq(this);
}
