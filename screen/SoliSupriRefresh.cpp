// The list refreshed with the filter's current criteria, and the e-mail notice.
#include "screen/TfrmSoliSupri.h"

void TfrmSoliSupri::sbtVerificarClick(TObject*) {}
void TfrmSoliSupri::btnEmailClick(TObject*) {}
