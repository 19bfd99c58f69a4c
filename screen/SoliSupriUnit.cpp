/*
 * Creates the screen's form on the first call and shows that same form again on later ones, with
 * boIdCriado as the record that it exists.
 */
#include "screen/Cli_Rqm00500.h"

#include "host/forms/TApplication.h"
#include "host/services/Screen.h"
#include "host/services/Showavi.h"
#include "screen/TfrmSoliSupri.h"

extern "C" {
TfrmSoliSupri* frmSoliSupri = nullptr;
bool boIdCriado = false;
bool boCreate = false;
bool boActivate = false;
bool boInsert = false;
bool boEntraGrid = false;
QString Filial;
QString NumSoli;
QString CdProduto;
}

void CriaSoliSupri() {
  rqm::HourGlass hourGlass;
  rqm::BusyAnimation busy(Application().MainForm(), 1);
  if (!boIdCriado) {
    frmSoliSupri = Application().CreateForm<TfrmSoliSupri>();
    // Set after CreateForm returns: if creation throws, the next call tries again.
    boIdCriado = true;
  }
  busy.hide();
  frmSoliSupri->Show();
}

namespace Cli_Rqm00500 {
void Initialization() {}
void Finalization() {
  Filial.clear();
  NumSoli.clear();
  CdProduto.clear();
}
}  // namespace Cli_Rqm00500
