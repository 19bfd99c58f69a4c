// The rules a line must meet when it is stored or deleted, and the line total.
#include "screen/TfrmSoliSupri.h"

void TfrmSoliSupri::cdsItensBeforePost(TClientDataSet&) {}
void TfrmSoliSupri::cdsItensBeforeDelete(TClientDataSet&) {}
void TfrmSoliSupri::cdsItensAfterDelete(TClientDataSet&) {}
void TfrmSoliSupri::cdsItensQTPRODSOLISUPChange(TField&) {}
void TfrmSoliSupri::cdsItensVRITEMSOLISUPChange(TField&) {}
