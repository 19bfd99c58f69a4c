// The maintenance screen's unit: its state, which the package exports, and the routine that
// creates the screen once and shows it.
#pragma once

#include <QString>

class TfrmSoliSupri;

// Unit state, exported by the package under these plain names; zeroed at load.
extern "C" {
extern TfrmSoliSupri* frmSoliSupri;  // the one screen, from its creation on
extern bool boIdCriado;              // the screen was created; never cleared
extern bool boCreate;                // created and not yet activated
extern bool boActivate;              // set at every activation
extern bool boInsert;                // set each time a new request is started
extern bool boEntraGrid;             // cleared at every activation
extern QString Filial;               // key and current line of the request last about to be stored
extern QString NumSoli;
extern QString CdProduto;
}

// Creates the screen on the first call and shows it, with the hour-glass and the busy animation
// restored on every way out; a failure passes on.
void CriaSoliSupri();

namespace Cli_Rqm00500 {
void Initialization();
void Finalization();
}  // namespace Cli_Rqm00500
