/*
 * Constructs the form by handing the name frmSoliSupri to TfrmPadrao.
 */
#include "screen/TfrmSoliSupri.h"

TfrmSoliSupri::TfrmSoliSupri() : TfrmPadrao(QStringLiteral("frmSoliSupri")) {}
