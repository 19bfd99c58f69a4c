// The checks of the header's coded fields and the handlers of their edits.
#include "screen/TfrmSoliSupri.h"

void TfrmSoliSupri::Vd_FiliSolicitada(bool) {}
void TfrmSoliSupri::Vd_FiliSolicitante(bool) {}
void TfrmSoliSupri::Vd_CentCusto() {}
void TfrmSoliSupri::Vd_TipoSupri(bool) {}
void TfrmSoliSupri::Vd_Fornecedor(bool) {}
void TfrmSoliSupri::Vd_Cliente() {}
void TfrmSoliSupri::Vd_Proposta() {}
void TfrmSoliSupri::dbeCdFiliSolicitadaChange(TObject*) {}
void TfrmSoliSupri::dbeCdFiliSolicitadaExit(TObject*) {}
void TfrmSoliSupri::dbeCdFiliSolicitadaKeyPress(TObject*, QChar&) {}
void TfrmSoliSupri::dbeCdFiliSolicitanteChange(TObject*) {}
void TfrmSoliSupri::dbeCdFiliSolicitanteExit(TObject*) {}
void TfrmSoliSupri::dbeCdFiliSolicitanteKeyPress(TObject*, QChar&) {}
void TfrmSoliSupri::dbeCdCtrCustoChange(TObject*) {}
void TfrmSoliSupri::dbeCdCtrCustoExit(TObject*) {}
void TfrmSoliSupri::dbeCdCtrCustoKeyPress(TObject*, QChar&) {}
void TfrmSoliSupri::dbeCdTipoSupChange(TObject*) {}
void TfrmSoliSupri::dbeCdTipoSupExit(TObject*) {}
void TfrmSoliSupri::dbeCdTipoSupKeyPress(TObject*, QChar&) {}
void TfrmSoliSupri::dbeCdFornecedBeneChange(TObject*) {}
void TfrmSoliSupri::dbeCdFornecedBeneExit(TObject*) {}
void TfrmSoliSupri::dbeCdFornecedBeneKeyPress(TObject*, QChar&) {}
void TfrmSoliSupri::dbeCdClienteChange(TObject*) {}
void TfrmSoliSupri::dbeCdClienteExit(TObject*) {}
void TfrmSoliSupri::dbeCdPropostaChange(TObject*) {}
void TfrmSoliSupri::dbeCdPropostaExit(TObject*) {}
void TfrmSoliSupri::depDeUtiExit(TObject*) {}
void TfrmSoliSupri::depAteUtiExit(TObject*) {}
