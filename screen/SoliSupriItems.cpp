// Entering item lines: the grid's columns, the product check and search, the default lines.
#include "screen/TfrmSoliSupri.h"

void TfrmSoliSupri::dbgItensSolColEnter(TObject*) {}
void TfrmSoliSupri::dbgItensSolColExit(TObject*) {}
void TfrmSoliSupri::dbgItensSolEditButtonClick(TObject*) {}
void TfrmSoliSupri::dbgItensSolExit(TObject*) {}
void TfrmSoliSupri::cdsItensBeforeInsert(TClientDataSet&) {}
void TfrmSoliSupri::cdsItensBeforeEdit(TClientDataSet&) {}
void TfrmSoliSupri::Vd_Produto() {}
