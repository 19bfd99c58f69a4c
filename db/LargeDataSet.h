// Generated data sets of any size on top of the demo data, for benchmarks and load tests.
#pragma once

#include "host/db/DatabaseUrl.h"

class QSqlDatabase;
class dtmDBGeral;

namespace rqm::schema {

struct LargeDataSetSize {
  int suppliers = 0;        // FORNECEDOR "G000000001"…, half legal, half natural persons
  int clients = 0;          // CLIENTE "H000000001"…
  int requests = 0;         // SOLISUPRI of requesting branch "0005", numbers 1…N, every situation
  int linesPerRequest = 0;  // ITEMSOLISUPRI per request, over generated products "P000000001"…
};

// Adds the rows to a database that holds the schema and the demo data, in one transaction;
// call it once per database. Registration numbers and corporate names are unique, so a lookup
// by number finds exactly one row. Throws Exception (and adds nothing) on failure.
void generateLargeDataSet(QSqlDatabase& db, db::Dialect dialect, const LargeDataSetSize& size);
void generateLargeDataSet(dtmDBGeral& db, const LargeDataSetSize& size);

// The registration number the generator gives supplier `index` (1-based), for lookups.
QString generatedSupplierNumber(int index);

}  // namespace rqm::schema
