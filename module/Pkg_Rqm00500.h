// The package Pkg_Rqm00500: the filter dialog's unit and the maintenance screen's unit in one
// library, its unit table and its exported entries. The unit variables are exported by the
// units' own headers (screen/Cli_Rqm00500.h, filter/Cli_Rqm00501.h).
#pragma once

#include "host/services/PackageInfo.h"

extern "C" {
// Opens the maintenance screen (CriaSoliSupri); a failure passes on as raised.
void IniProc();
// Runs every unit's initialization in the table's order, each once however often asked.
void Initialize();
// Runs the finalizations in reverse order; only the last one matching a first initialization
// does the unit's work.
void Finalize();
rqm::PackageInfoTable* GetPackageInfoTable();
}
