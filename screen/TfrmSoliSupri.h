// The supply-request maintenance screen.
#pragma once

#include "host/forms/TfrmPadrao.h"
#include "screen/SoliSupriServer.h"

class TfrmSoliSupri : public TfrmPadrao {
 public:
  TfrmSoliSupri();

  TClientDataSet* cdsSoliSupri = nullptr;
  TClientDataSet* cdsItens = nullptr;
  // The connection netSoliSupri and the remote methods of the application server.
  TSoliSupriServer Remote;
};
