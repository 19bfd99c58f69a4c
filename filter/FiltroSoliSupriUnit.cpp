// The filter dialog's unit: its state and the routine that shows the dialog.
#include "filter/Cli_Rqm00501.h"
#include "filter/TfrmFiltroSoliSupri.h"
#include "host/forms/TApplication.h"
#include "host/services/Screen.h"
#include "host/services/Showavi.h"

extern "C" {
// Null until the first CriaFiltroSoliSupri; later calls show the same dialog again.
TfrmFiltroSoliSupri* frmFiltroSoliSupri = nullptr;
TFILTRO Filtro;
}

// The inner block ends the hourglass and the animation before ShowModal, which blocks until the
// dialog closes.
void CriaFiltroSoliSupri(TBuscaFiltro busca) {
  {
    rqm::HourGlass hourGlass;
    rqm::BusyAnimation busy(Application().MainForm(), 1);
    if (!frmFiltroSoliSupri) frmFiltroSoliSupri = Application().CreateForm<TfrmFiltroSoliSupri>();
    busy.hide();
  }
  // Replaced on every call, so a confirm uses the current caller's fetch.
  frmFiltroSoliSupri->Busca = std::move(busca);
  frmFiltroSoliSupri->ShowModal();
}

namespace Cli_Rqm00501 {
void Initialization() {
  frmFiltroSoliSupri = nullptr;
}
// Empties the texts only; flags and dates stay as they are.
void Finalization() {
  Filtro.TipoSuprimento.Lista.clear();
  Filtro.OperBeneficiario.Lista.clear();
  Filtro.FornBeneficiario.Lista.clear();
  Filtro.Situacao.Codigos.clear();
  Filtro.OperLancamento.Lista.clear();
  Filtro.OperAprovacao.Lista.clear();
}
}  // namespace Cli_Rqm00501
