// The header's search buttons: the rows each offers and what a pick writes.
#include "screen/TfrmSoliSupri.h"

void TfrmSoliSupri::searchAllowed() {
  Vd_Status();
  Vd_Acesso();
}

// A pick is written into the request being edited; a browsed one goes into edit first, under
// the before-edit rules, which may refuse.
void TfrmSoliSupri::editForPick() {
  const TDataSetState state = dtsPadrao->State();
  if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert) cdsSoliSupri->Edit();
}

void TfrmSoliSupri::BtnPesqFilSolicitadaBeforePesq(TObject*, bool&) {
  searchAllowed();
  openLookup(qryFilial, {{"P_CDFILIAL", QString()}});
}

void TfrmSoliSupri::BtnPesqFilSolicitadaAfterPesq(TObject*) {
  editForPick();
  cdsSoliSupriCDFILAPROVSOLI->SetAsString(lookupText(qryFilial, "CDFILIAL"));
  cdsSoliSupriNMFILAPROVSOLI->SetAsString(lookupText(qryFilial, "NMFILIAL"));
}

void TfrmSoliSupri::BtnPesqFiliSolicitanteBeforePesq(TObject*, bool&) {
  searchAllowed();
  openLookup(qryFilial, {{"P_CDFILIAL", QString()}});
}

void TfrmSoliSupri::BtnPesqFiliSolicitanteAfterPesq(TObject*) {
  editForPick();
  cdsSoliSupriCDFILISOLI->SetAsString(lookupText(qryFilial, "CDFILIAL"));
  cdsSoliSupriNMFILISOLI->SetAsString(lookupText(qryFilial, "NMFILIAL"));
}

void TfrmSoliSupri::BtnPesqCtroCustoBeforePesq(TObject*, bool&) {
  searchAllowed();
  openLookup(qryCentCust,
             {{"P_CDCENTCUST", QString()}, {"P_CDFILIAL", dbeCdFiliSolicitada->Text()}});
}

void TfrmSoliSupri::BtnPesqCtroCustoAfterPesq(TObject*) {
  editForPick();
  dbeCdCtrCusto->SetText(lookupText(qryCentCust, "CDCENTCUST"));
  dbeNmCtrCusto->SetText(lookupText(qryCentCust, "NMCENTCUST"));
}

void TfrmSoliSupri::BtnPesqTipoSupBeforePesq(TObject*, bool&) {
  searchAllowed();
  openLookup(qryTipo, {{"P_CDTIPOSUPRI", QString()}, {"P_TCDTIPOSUPRI", QStringLiteral("T")}});
}

void TfrmSoliSupri::BtnPesqTipoSupAfterPesq(TObject*) {
  editForPick();
  // Another code empties the lines (the edit's change handler); the same code leaves them.
  dbeCdTipoSup->SetText(lookupText(qryTipo, "CDTIPOSUPRI"));
  dbeNmTipoSup->SetText(lookupText(qryTipo, "NMTIPOSUPRI"));
  cdsSoliSupriIDACERTOSOLISUP->SetAsString(lookupText(qryTipo, "IDACERTOSUPRI"));
}

void TfrmSoliSupri::BtnPesqFornecedBeneBeforePesq(TObject*, bool&) {
  searchAllowed();
  openLookup(qryFornecedor, {{"P_CDFORNECED", QString()}});
}

// The name box keeps showing the trade name, the name the supplier check stores.
void TfrmSoliSupri::BtnPesqFornecedBeneAfterPesq(TObject*) {
  editForPick();
  dbeCdFornecedBene->SetText(lookupText(qryFornecedor, "NRINSJURFORN"));
  cdsSoliSupriCDFORNBENEF->SetAsString(lookupText(qryFornecedor, "CDFORNECED"));
  cdsSoliSupriNMFANTFORN->SetAsString(lookupText(qryFornecedor, "NMFANTFORN"));
  cdsSoliSupriIDTPIJURFORN->SetAsString(lookupText(qryFornecedor, "IDTPIJURFORN"));
}

void TfrmSoliSupri::BtnPesqClienteBeforePesq(TObject*, bool&) {
  searchAllowed();
  openLookup(qryCliente, {{"P_CDCLIENTE", QString()}});
}

void TfrmSoliSupri::BtnPesqClienteAfterPesq(TObject*) {
  editForPick();
  dbeCdCliente->SetText(lookupText(qryCliente, "NRINSJURCLIE"));
  cdsSoliSupriCDCLIENTE->SetAsString(lookupText(qryCliente, "CDCLIENTE"));
  cdsSoliSupriNMFANTCLIE->SetAsString(lookupText(qryCliente, "NMFANTCLIE"));
  dbeNmCliente->SetText(lookupText(qryCliente, "NMRAZSOCCLIE"));
}

void TfrmSoliSupri::BtnPesqPropostaBeforePesq(TObject*, bool&) {
  searchAllowed();
  try {
    Remote.getProposta(QString(), *qryProposta);
  } catch (...) {
    // The server's own refusal has been shown already; a failed call has shown nothing.
    Refuse(QStringLiteral("prosp_cad"));
  }
}

void TfrmSoliSupri::BtnPesqPropostaAfterPesq(TObject* Sender) {
  editForPick();
  for (const char* name : {"NRPROPOSFAS", "NRVERPROPFAS", "CDTIPOSERV", "NRSERVPROP"})
    cdsSoliSupri->FieldByName(QLatin1String(name))
        ->SetAsString(qryProposta->FieldByName(QLatin1String(name))->AsString());
  dbeCdPropostaExit(Sender);
}
