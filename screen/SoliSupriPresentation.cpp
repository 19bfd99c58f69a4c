// How the lists paint: situation lamps, grey rows, money and registration formats.
#include "screen/TfrmSoliSupri.h"

void TfrmSoliSupri::dbgPadraoDrawColumnCell(TObject*, const TRect&, int, TColumn&, TGridDrawState) {
}
void TfrmSoliSupri::dbgItensSolDrawColumnCell(TObject*, const TRect&, int, TColumn&,
                                              TGridDrawState) {}
