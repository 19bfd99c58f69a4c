// Placeholder of the filter dialog's unit until the dialog itself lands: its state and its start
// and end, as the package runs them.
#include "filter/Cli_Rqm00501.h"

extern "C" {
TfrmFiltroSoliSupri* frmFiltroSoliSupri = nullptr;
TFILTRO Filtro;
}

void CriaFiltroSoliSupri() {}

namespace Cli_Rqm00501 {
void Initialization() {
  frmFiltroSoliSupri = nullptr;
}
void Finalization() {
  Filtro.TipoSuprimento.Lista.clear();
  Filtro.OperBeneficiario.Lista.clear();
  Filtro.FornBeneficiario.Lista.clear();
  Filtro.Situacao.Codigos.clear();
  Filtro.OperLancamento.Lista.clear();
  Filtro.OperAprovacao.Lista.clear();
}
}  // namespace Cli_Rqm00501
