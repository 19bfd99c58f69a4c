// The record commands on a request or its item lines, and the request set's own rules.
#include "screen/TfrmSoliSupri.h"

void TfrmSoliSupri::sbtIncluirClick(TObject* Sender) {
  TfrmPadrao::sbtIncluirClick(Sender);
}

void TfrmSoliSupri::sbtAlterarClick(TObject* Sender) {
  TfrmPadrao::sbtAlterarClick(Sender);
}

void TfrmSoliSupri::sbtExcluirClick(TObject* Sender) {
  TfrmPadrao::sbtExcluirClick(Sender);
}

void TfrmSoliSupri::sbtCancelarClick(TObject* Sender) {
  TfrmPadrao::sbtCancelarClick(Sender);
}

void TfrmSoliSupri::sbtConfirmarClick(TObject* Sender) {
  TfrmPadrao::sbtConfirmarClick(Sender);
}

void TfrmSoliSupri::ActionDeletaExecute(TObject*) {}

void TfrmSoliSupri::dbeVrTotalKeyPress(TObject*, QChar& Key) {
  Key = rqm::keys::None;
}

void TfrmSoliSupri::cdsSoliSupriBeforeInsert(TClientDataSet&) {}
void TfrmSoliSupri::cdsSoliSupriNewRecord(TClientDataSet&) {
  cdsSoliSupriIDSITUSOLISUP->SetAsString(QStringLiteral("P"));
}
void TfrmSoliSupri::cdsSoliSupriAfterInsert(TClientDataSet&) {}
void TfrmSoliSupri::cdsSoliSupriBeforeEdit(TClientDataSet&) {}
void TfrmSoliSupri::cdsSoliSupriBeforePost(TClientDataSet&) {}
void TfrmSoliSupri::cdsSoliSupriAfterDelete(TClientDataSet&) {}
void TfrmSoliSupri::preenche_fili_padrao() {}
