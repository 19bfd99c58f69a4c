// The request list's statement as it stood before the small tables' names were read once per
// code: every name joined and the visibility rule's two subqueries run for every row. The tests
// hold today's list to its rows, and the benchmark measures today's statement beside it.
#pragma once

#include <QString>

namespace rqm::testing {

// SELECT `columns` over the joined tables (s: SOLISUPRI, fs/fa: FILIAL, cc: CENTCUST,
// ts: TIPOSUPRI, op: OPERADOR, fo: FORNECEDOR, cl: CLIENTE), in the list's order. Binds the
// operator three times.
inline QString joinedListStatement(const QString& columns) {
  return QStringLiteral(
             "SELECT %1 FROM SOLISUPRI s"
             " LEFT JOIN FILIAL fs ON fs.CDFILIAL = s.CDFILISOLI"
             " LEFT JOIN FILIAL fa ON fa.CDFILIAL = s.CDFILAPROVSOLI"
             " LEFT JOIN CENTCUST cc ON cc.CDCENTCUST = s.CDCENTCUST"
             " LEFT JOIN TIPOSUPRI ts ON ts.CDTIPOSUPRI = s.CDTIPOSUPRI"
             " LEFT JOIN OPERADOR op ON op.CDOPERADOR = s.CDOPERSOLI"
             " LEFT JOIN FORNECEDOR fo ON fo.CDFORNECED = s.CDFORNBENEF"
             " LEFT JOIN CLIENTE cl ON cl.CDCLIENTE = s.CDCLIENTE"
             " WHERE (s.CDOPERSOLI = ?"
             " OR EXISTS (SELECT 1 FROM OPERAPROVSUPRI ap"
             " WHERE ap.CDFORNECED = s.CDFORNBENEF AND ap.CDGERENTEAPROV = ?)"
             " OR EXISTS (SELECT 1 FROM OPERTIPOSUPRI ot"
             " WHERE ot.CDTIPOSUPRI = s.CDTIPOSUPRI AND ot.CDOPERADOR = ?))"
             " ORDER BY s.CDFILISOLI, s.NRSOLISUPRI")
      .arg(columns);
}

}  // namespace rqm::testing
