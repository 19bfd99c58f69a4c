#include "module/Pkg_Rqm00500.h"

#include <iterator>

#include "filter/Cli_Rqm00501.h"
#include "screen/Cli_Rqm00500.h"

namespace {

// The host units the package uses come first; they initialize themselves when the host's
// libraries load, so their entries only keep the package's order visible.
rqm::PackageUnit units[] = {
    {"Ambiente", nullptr, nullptr, 0},
    {"Consiste", nullptr, nullptr, 0},
    {"Pesquisa", nullptr, nullptr, 0},
    {"Pesqlista", nullptr, nullptr, 0},
    {"Showavi", nullptr, nullptr, 0},
    {"Cli_Rqm00501", &Cli_Rqm00501::Initialization, &Cli_Rqm00501::Finalization, 0},
    {"Cli_Rqm00500", &Cli_Rqm00500::Initialization, &Cli_Rqm00500::Finalization, 0},
};

rqm::PackageInfoTable table = {int(std::size(units)), units, &CriaSoliSupri};

}  // namespace

extern "C" {

void IniProc() {
  CriaSoliSupri();
}

void Initialize() {
  for (rqm::PackageUnit& unit : units)
    if (unit.initCount++ == 0 && unit.initialization) unit.initialization();
}

void Finalize() {
  for (auto unit = std::rbegin(units); unit != std::rend(units); ++unit) {
    if (unit->initCount == 0) continue;  // never initialized, or already finalized
    if (--unit->initCount == 0 && unit->finalization) unit->finalization();
  }
}

rqm::PackageInfoTable* GetPackageInfoTable() {
  return &table;
}

}  // extern "C"
