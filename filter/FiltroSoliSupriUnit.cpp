// Provisional: the filter dialog's unit until the dialog lands.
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
  Filtro = TFILTRO();
}
}  // namespace Cli_Rqm00501
