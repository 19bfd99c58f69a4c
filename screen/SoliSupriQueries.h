// The lookup queries of the maintenance screen and the data sources its searches show them by.
#pragma once

#include "host/data/TDataSource.h"
#include "host/db/TADOIBQuery.h"

class dtmDBGeral;

// Owned by the screen for its whole life. Each query has its statement texts and its declared
// columns; callers close it, set its parameters (empty text for any value), open it and read it.
struct TSoliSupriQueries {
  // `database` null: the host's shared connection.
  explicit TSoliSupriQueries(dtmDBGeral* database = nullptr);
  TSoliSupriQueries(const TSoliSupriQueries&) = delete;
  TSoliSupriQueries& operator=(const TSoliSupriQueries&) = delete;

  TADOIBQuery qryFilial;
  TADOIBQuery qryCentCust;
  TADOIBQuery qryTipo;
  TADOIBQuery qryFornecedor;
  TADOIBQuery qryCliente;
  TADOIBQuery qryOperAcesso;
  TADOIBQuery qryOperador;
  TADOIBQuery qryVdOpTipo;
  TADOIBQuery qryVdTipo;
  TADOIBQuery qryFiliPadrao;
  TADOIBQuery qryProduto;
  TADOIBQuery qryValorItem;
  TADOIBQuery qryInsereItens;

  TDataSource dtsFilial;
  TDataSource dtsCentCust;
  TDataSource dtsTipo;
  TDataSource dtsFornecedor;
  TDataSource dtsCliente;
  TDataSource dtsInsereItens;

  // Every query, for code that treats them alike (switching the connection, closing all).
  QList<TADOIBQuery*> All();
};
