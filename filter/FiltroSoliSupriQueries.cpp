/*
 * Prepares the filter dialog's two lookup queries, with their SQL and field lists, and ties a data
 * source to each; no query is opened here.
 */
#include "filter/FiltroSoliSupriQueries.h"

// The data sources keep to the queries' addresses, so the queries must be declared before them in
// the struct, as members are built in that order.
TFiltroSoliSupriQueries::TFiltroSoliSupriQueries(dtmDBGeral* database)
    : qryTipoSup(QStringLiteral("qryTipoSup"), database),
      qryFornBenef(QStringLiteral("qryFornBenef"), database),
      dtsTipoSup(QStringLiteral("dtsTipoSup"), &qryTipoSup.Query),
      dtsFornBenef(QStringLiteral("dtsFornBenef"), &qryFornBenef.Query) {
  qryTipoSup.SQL =
      QStringLiteral("SELECT CDTIPOSUPRI, NMTIPOSUPRI FROM TIPOSUPRI ORDER BY CDTIPOSUPRI");
  // Field names must match the SELECT list, and the widths, 3 and 50 here, match the table
  // definition.
  qryTipoSup.AddStringField(QStringLiteral("CDTIPOSUPRI"), 3, QStringLiteral("Código"));
  qryTipoSup.AddStringField(QStringLiteral("NMTIPOSUPRI"), 50,
                            QStringLiteral("Tipo de Suprimento"));

  qryFornBenef.SQL = QStringLiteral(
      "SELECT CDFORNECED, NRINSJURFORN, NMRAZSOCFORN, NMFANTFORN, IDTPIJURFORN FROM FORNECEDOR "
      "ORDER BY NMRAZSOCFORN");
  // This field and IDTPIJURFORN have no title, unlike the three between them.
  qryFornBenef.AddStringField(QStringLiteral("CDFORNECED"), 21, {}, false);
  qryFornBenef.AddStringField(QStringLiteral("NRINSJURFORN"), 20, QStringLiteral("Inscrição"));
  qryFornBenef.AddStringField(QStringLiteral("NMRAZSOCFORN"), 40, QStringLiteral("Razão Social"));
  qryFornBenef.AddStringField(QStringLiteral("NMFANTFORN"), 40, QStringLiteral("Nome Fantasia"));
  qryFornBenef.AddStringField(QStringLiteral("IDTPIJURFORN"), 1, {}, false);
}
