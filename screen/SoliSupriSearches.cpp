// The header's search buttons: the rows each offers and what a pick writes.
#include "screen/TfrmSoliSupri.h"

// Continue is passed by reference, so the caller reads back the false written here. Neither the
// sender nor the request's dataset is consulted: the outcome is the same while browsing, editing
// or inserting.
void TfrmSoliSupri::BtnPesqFilSolicitadaBeforePesq(TObject*, bool& Continue) {
  Continue = false;
}
void TfrmSoliSupri::BtnPesqFilSolicitadaAfterPesq(TObject*) {}
void TfrmSoliSupri::BtnPesqFiliSolicitanteBeforePesq(TObject*, bool& Continue) {
  Continue = false;
}
void TfrmSoliSupri::BtnPesqFiliSolicitanteAfterPesq(TObject*) {}
void TfrmSoliSupri::BtnPesqCtroCustoBeforePesq(TObject*, bool& Continue) {
  Continue = false;
}
void TfrmSoliSupri::BtnPesqCtroCustoAfterPesq(TObject*) {}
void TfrmSoliSupri::BtnPesqTipoSupBeforePesq(TObject*, bool& Continue) {
  Continue = false;
}
void TfrmSoliSupri::BtnPesqTipoSupAfterPesq(TObject*) {}
void TfrmSoliSupri::BtnPesqFornecedBeneBeforePesq(TObject*, bool& Continue) {
  Continue = false;
}
// No supplier field is written here; Vd_Fornecedor fills them from its lookup when the operator
// leaves the supplier edit.
void TfrmSoliSupri::BtnPesqFornecedBeneAfterPesq(TObject*) {}
void TfrmSoliSupri::BtnPesqClienteBeforePesq(TObject*, bool& Continue) {
  Continue = false;
}
void TfrmSoliSupri::BtnPesqClienteAfterPesq(TObject*) {}
void TfrmSoliSupri::BtnPesqPropostaBeforePesq(TObject*, bool& Continue) {
  Continue = false;
}
void TfrmSoliSupri::BtnPesqPropostaAfterPesq(TObject*) {}
