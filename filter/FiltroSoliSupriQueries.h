// The lookup queries of the filter dialog and the data sources its picks show them by.
#pragma once

#include "host/data/TDataSource.h"
#include "host/db/TADOIBQuery.h"

class dtmDBGeral;

// Owned by the filter dialog. Both queries have one text for every dialect and no parameters.
struct TFiltroSoliSupriQueries {
  // `database` null: the host's shared connection.
  explicit TFiltroSoliSupriQueries(dtmDBGeral* database = nullptr);
  TFiltroSoliSupriQueries(const TFiltroSoliSupriQueries&) = delete;
  TFiltroSoliSupriQueries& operator=(const TFiltroSoliSupriQueries&) = delete;

  TADOIBQuery qryTipoSup;
  TADOIBQuery qryFornBenef;

  TDataSource dtsTipoSup;
  TDataSource dtsFornBenef;
};
