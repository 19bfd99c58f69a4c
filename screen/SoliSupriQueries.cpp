/*
 * Sets up the lookup queries: each gets its statement texts, with variants for the database
 * dialects where declared, and its columns. The constructor first ties the queries to the
 * connection, then builds data sources on six of them, and last runs the define functions, which
 * open nothing. Optional filters follow two patterns: a null-replacing function that compares a
 * column with itself when no value is given, or a second parameter holding 'T' for the whole list.
 * For the first pattern indexedWhenGiven derives another text from the generic one, so SQL has to
 * be set before it runs.
 */
#include "screen/SoliSupriQueries.h"

namespace {

// The form of the generic text for a given `param`: "column = NVL(:P, column)" becomes
// "column = :P", which the column's index serves; every other word stays as it is.
void indexedWhenGiven(TADOIBQuery& q, const QString& param, const QString& column) {
  // The generic text has to contain exactly this spelling, the blank after the comma and any table
  // prefix included. Q_ASSERT checks it in debug builds only; elsewhere a mismatch replaces
  // nothing and SQL_GIVEN becomes a plain copy of the generic text. For P_CDFILIAL, CDFILIAL =
  // NVL(:P_CDFILIAL, CDFILIAL) turns into CDFILIAL = :P_CDFILIAL.
  const QString anyValue = QStringLiteral("NVL(:%1, %2)").arg(param, column);
  Q_ASSERT(q.SQL.contains(anyValue));
  q.GivenParam = param;
  q.SQL_GIVEN = QString(q.SQL).replace(anyValue, QLatin1Char(':') + param);
}

// Approving managers of a supplier; qryOperAcesso and qryOperador share it.
void defineOperatorQuery(TADOIBQuery& q) {
  // The supplier is required: a null P_CDFORNECED equals nothing and gives no rows. The operator
  // is optional. P_CDFORNECED is compared with CDFORNECED here, unlike in the supplier query.
  q.SQL = QStringLiteral(
      "SELECT OPERADOR.CDOPERADOR, OPERADOR.NMOPERADOR FROM OPERADOR, OPERAPROVSUPRI "
      "WHERE OPERADOR.CDOPERADOR = OPERAPROVSUPRI.CDGERENTEAPROV "
      "AND OPERADOR.CDOPERADOR = NVL(:P_CDOPERADOR, OPERADOR.CDOPERADOR) "
      "AND OPERAPROVSUPRI.CDFORNECED = :P_CDFORNECED ORDER BY OPERADOR.CDOPERADOR");
  q.SQL_ORACLE = q.SQL;
  q.SQL_MSSQL = QStringLiteral(
      "SELECT OPERADOR.CDOPERADOR, OPERADOR.NMOPERADOR FROM OPERADOR, OPERAPROVSUPRI "
      "WHERE OPERADOR.CDOPERADOR = OPERAPROVSUPRI.CDGERENTEAPROV "
      "AND OPERADOR.CDOPERADOR = ISNULL(:P_CDOPERADOR, OPERADOR.CDOPERADOR) "
      "AND OPERAPROVSUPRI.CDFORNECED = :P_CDFORNECED ORDER BY OPERADOR.CDOPERADOR");
  // PARAM(...) stands in the FROM list as a row source, and NVLSTR reads its PARAM column instead
  // of the bind parameter. The join relies on it giving one row: none would empty the result, and
  // more would repeat its lines.
  q.SQL_IB = QStringLiteral(
      "SELECT OPERADOR.CDOPERADOR, OPERADOR.NMOPERADOR FROM OPERADOR, OPERAPROVSUPRI, "
      "PARAM(:P_CDOPERADOR) OPERA WHERE OPERADOR.CDOPERADOR = OPERAPROVSUPRI.CDGERENTEAPROV "
      "AND OPERADOR.CDOPERADOR = NVLSTR(OPERA.PARAM, OPERADOR.CDOPERADOR) "
      "AND OPERAPROVSUPRI.CDFORNECED = :P_CDFORNECED ORDER BY OPERADOR.CDOPERADOR");
  indexedWhenGiven(q, QStringLiteral("P_CDOPERADOR"), QStringLiteral("OPERADOR.CDOPERADOR"));
  q.AddStringField(QStringLiteral("CDOPERADOR"), 12, QStringLiteral("Código"));
  q.AddStringField(QStringLiteral("NMOPERADOR"), 40, QStringLiteral("Nome"));
}

void defineFilial(TADOIBQuery& q) {
  q.SQL = QStringLiteral(
      "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = NVL(:P_CDFILIAL, CDFILIAL) "
      "ORDER BY CDFILIAL");
  q.SQL_MSSQL = QStringLiteral(
      "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = ISNULL(:P_CDFILIAL, CDFILIAL) "
      "ORDER BY CDFILIAL");
  q.SQL_IB = QStringLiteral(
      "SELECT CDFILIAL, NMFILIAL FROM FILIAL, PARAM(:P_CDFILIAL) FILI "
      "WHERE CDFILIAL = NVLSTR(FILI.PARAM, CDFILIAL) ORDER BY CDFILIAL");
  indexedWhenGiven(q, QStringLiteral("P_CDFILIAL"), QStringLiteral("CDFILIAL"));
  q.AddStringField(QStringLiteral("CDFILIAL"), 4, QStringLiteral("Código"));
  q.AddStringField(QStringLiteral("NMFILIAL"), 30, QStringLiteral("Nome"));
}

void defineCentCust(TADOIBQuery& q) {
  // The branch narrows the list through CENTCUSTFIL and has to be given; the cost centre is
  // optional. Only the latter needs a derived text below, as the branch is a plain equality
  // already.
  q.SQL = QStringLiteral(
      "SELECT CC.CDCENTCUST, CC.NMCENTCUST FROM CENTCUST CC, CENTCUSTFIL CF "
      "WHERE CF.CDFILIAL = :P_CDFILIAL AND CC.CDCENTCUST = CF.CDCENTCUST "
      "AND CC.CDCENTCUST = NVL(:P_CDCENTCUST, CC.CDCENTCUST) ORDER BY CC.CDCENTCUST");
  q.SQL_ORACLE = q.SQL;
  q.SQL_MSSQL = QStringLiteral(
      "SELECT CC.CDCENTCUST, CC.NMCENTCUST FROM CENTCUST CC, CENTCUSTFIL CF "
      "WHERE CF.CDFILIAL = :P_CDFILIAL AND CC.CDCENTCUST = CF.CDCENTCUST "
      "AND CC.CDCENTCUST = ISNULL(:P_CDCENTCUST, CC.CDCENTCUST) ORDER BY CC.CDCENTCUST");
  q.SQL_IB = QStringLiteral(
      "SELECT CC.CDCENTCUST, CC.NMCENTCUST FROM CENTCUST CC, CENTCUSTFIL CF, "
      "PARAM(:P_CDCENTCUST) P1 WHERE CF.CDFILIAL = :P_CDFILIAL "
      "AND CC.CDCENTCUST = CF.CDCENTCUST AND CC.CDCENTCUST = NVLSTR(P1.PARAM, CC.CDCENTCUST) "
      "ORDER BY CC.CDCENTCUST");
  indexedWhenGiven(q, QStringLiteral("P_CDCENTCUST"), QStringLiteral("CC.CDCENTCUST"));
  q.AddStringField(QStringLiteral("CDCENTCUST"), 4, QStringLiteral("Código"));
  q.AddStringField(QStringLiteral("NMCENTCUST"), 40, QStringLiteral("Nome"));
}

void defineTipo(TADOIBQuery& q) {
  // P_TCDTIPOSUPRI set to 'T' makes the whole condition true and the code is ignored; otherwise
  // only P_CDTIPOSUPRI counts, so code 012 with flag N gives that type alone. Callers set both
  // parameters, since the two together decide the result.
  q.SQL = QStringLiteral(
      "SELECT T.CDTIPOSUPRI, T.NMTIPOSUPRI, T.IDTIPOSUPRI, T.IDACERTOSUPRI FROM TIPOSUPRI T "
      "WHERE (T.CDTIPOSUPRI = :P_CDTIPOSUPRI OR :P_TCDTIPOSUPRI = 'T') ORDER BY T.CDTIPOSUPRI");
  q.AddStringField(QStringLiteral("CDTIPOSUPRI"), 3, QStringLiteral("Código"));
  q.AddStringField(QStringLiteral("NMTIPOSUPRI"), 50, QStringLiteral("Nome"));
  q.AddStringField(QStringLiteral("IDTIPOSUPRI"), 1, {}, false);
  q.AddStringField(QStringLiteral("IDACERTOSUPRI"), 1, {}, false);
}

// "Width not set" columns take the default width of a text field, 20 characters, which is also
// the width of the table's column.
constexpr int kDefaultTextWidth = 20;

void defineFornecedor(TADOIBQuery& q) {
  // Despite its name, P_CDFORNECED is compared with the registration number NRINSJURFORN, so a
  // CDFORNECED is the wrong value to pass. Suppliers whose number is null are left out with or
  // without a value, as null does not equal itself in SQL.
  q.SQL = QStringLiteral(
      "SELECT CDFORNECED, NRINSJURFORN, NMRAZSOCFORN, NMFANTFORN, IDTPIJURFORN FROM FORNECEDOR "
      "WHERE NRINSJURFORN = NVL(:P_CDFORNECED, NRINSJURFORN) ORDER BY NMRAZSOCFORN");
  q.SQL_ORACLE = q.SQL;
  q.SQL_MSSQL = QStringLiteral(
      "SELECT CDFORNECED, NRINSJURFORN, NMRAZSOCFORN, NMFANTFORN, IDTPIJURFORN FROM FORNECEDOR "
      "WHERE NRINSJURFORN = ISNULL(:P_CDFORNECED, NRINSJURFORN) ORDER BY NMRAZSOCFORN");
  q.SQL_IB = QStringLiteral(
      "SELECT CDFORNECED, NRINSJURFORN, NMRAZSOCFORN, NMFANTFORN, IDTPIJURFORN FROM FORNECEDOR, "
      "PARAM(:P_CDFORNECED) P1 WHERE NRINSJURFORN = NVLSTR(P1.PARAM, NRINSJURFORN) "
      "ORDER BY NMRAZSOCFORN");
  indexedWhenGiven(q, QStringLiteral("P_CDFORNECED"), QStringLiteral("NRINSJURFORN"));
  q.AddStringField(QStringLiteral("NRINSJURFORN"), kDefaultTextWidth, QStringLiteral("Inscrição"));
  q.AddStringField(QStringLiteral("NMFANTFORN"), 40, QStringLiteral("Nome Fantasia"));
  q.AddStringField(QStringLiteral("NMRAZSOCFORN"), 40, QStringLiteral("Razão Social"));
  q.AddStringField(QStringLiteral("IDTPIJURFORN"), 1, {}, false);
  q.AddStringField(QStringLiteral("CDFORNECED"), 21, {}, false);
}

void defineCliente(TADOIBQuery& q) {
  // As with suppliers, the parameter holds a registration number, here NRINSJURCLIE, and not
  // CDCLIENTE. IDTPIJURCLIE has to stay in the statements and among the fields, because the
  // display handler of the number picks its mask from it.
  q.SQL = QStringLiteral(
      "SELECT NRINSJURCLIE, IDTPIJURCLIE, NMFANTCLIE, NMRAZSOCCLIE, CDCLIENTE FROM CLIENTE "
      "WHERE NRINSJURCLIE = NVL(:P_CDCLIENTE, NRINSJURCLIE) ORDER BY NMRAZSOCCLIE");
  q.SQL_ORACLE = q.SQL;
  q.SQL_MSSQL = QStringLiteral(
      "SELECT NRINSJURCLIE, IDTPIJURCLIE, NMFANTCLIE, NMRAZSOCCLIE, CDCLIENTE FROM CLIENTE "
      "WHERE NRINSJURCLIE = ISNULL(:P_CDCLIENTE, NRINSJURCLIE) ORDER BY NMRAZSOCCLIE");
  q.SQL_IB = QStringLiteral(
      "SELECT NRINSJURCLIE, IDTPIJURCLIE, NMFANTCLIE, NMRAZSOCCLIE, CDCLIENTE FROM CLIENTE, "
      "PARAM(:P_CDCLIENTE) P1 WHERE NRINSJURCLIE = NVLSTR(P1.PARAM, NRINSJURCLIE) "
      "ORDER BY NMRAZSOCCLIE");
  indexedWhenGiven(q, QStringLiteral("P_CDCLIENTE"), QStringLiteral("NRINSJURCLIE"));
  q.AddStringField(QStringLiteral("NRINSJURCLIE"), kDefaultTextWidth, QStringLiteral("Inscrição"));
  q.AddStringField(QStringLiteral("IDTPIJURCLIE"), 1, {}, false);
  q.AddStringField(QStringLiteral("NMRAZSOCCLIE"), 50, QStringLiteral("Razão Social"));
  q.AddStringField(QStringLiteral("NMFANTCLIE"), 50, QStringLiteral("Nome Fantasia"));
  q.AddStringField(QStringLiteral("CDCLIENTE"), 21, {}, false);
}

void defineVdOpTipo(TADOIBQuery& q) {
  // Only the presence of a row tells anything here, as the column it returns is the operator code
  // passed in.
  q.SQL = QStringLiteral(
      "SELECT CDOPERADOR FROM OPERTIPOSUPRI WHERE CDTIPOSUPRI = :P_CDTIPOSUPRI "
      "AND CDOPERADOR = :P_CDOPERADOR");
  q.AddStringField(QStringLiteral("CDOPERADOR"), 12, QStringLiteral("Código"));
}

void defineVdTipo(TADOIBQuery& q) {
  // Lists all operators tied to the type. It separates the two cases in which qryVdOpTipo comes
  // back empty: a type tied to no operator, and a type tied to others only.
  q.SQL = QStringLiteral("SELECT CDOPERADOR FROM OPERTIPOSUPRI WHERE CDTIPOSUPRI = :P_CDTIPOSUPRI");
  q.AddStringField(QStringLiteral("CDOPERADOR"), 12, QStringLiteral("Código"));
}

// There is no parameter and no filter. preenche_fili_padrao reads just the first row, and when
// there is none or its branch is null the new request gets no default from it.
void defineFiliPadrao(TADOIBQuery& q) {
  // No generic text: the three dialects share one statement (SQLite runs the Oracle one).
  q.SQL_ORACLE = QStringLiteral("SELECT CDFILSOLISUP FROM PARGERALRQM");
  q.SQL_MSSQL = q.SQL_ORACLE;
  q.SQL_IB = q.SQL_ORACLE;
  q.AddStringField(QStringLiteral("CDFILSOLISUP"), 4);
}

void defineProduto(TADOIBQuery& q) {
  // P_CDPRODUTO is compared with CDARVPROD, not with CDPRODUTO, and P_TCDPRODUTO set to 'T' lifts
  // that filter. The join to PARGERALRQM holds either way: only products whose CDGRUPPROD and
  // CDSUBGRPROD equal the pair set there are listed, and none if that table has no row.
  q.SQL = QStringLiteral(
      "SELECT P.CDPRODUTO, P.NMPRODUTO, P.CDARVPROD, P.SGUNIDADE "
      "FROM PRODUTO P, PRSUBGRPROD R, PARGERALRQM G WHERE (P.CDPRODUTO = R.CDPRODUTO) "
      "AND (R.CDGRUPPROD = G.CDGRUPPRODDESP) AND (R.CDSUBGRPROD = G.CDSUBGRPRODDESP) "
      "AND (P.CDARVPROD = :P_CDPRODUTO OR :P_TCDPRODUTO = 'T') ORDER BY P.CDPRODUTO");
  q.SQL_ORACLE = q.SQL;
  q.SQL_MSSQL = q.SQL;
  q.SQL_IB = q.SQL;
  q.AddStringField(QStringLiteral("CDPRODUTO"), 10, QStringLiteral("Código"), false);
  q.AddStringField(QStringLiteral("CDARVPROD"), kDefaultTextWidth, QStringLiteral("Código"));
  q.AddStringField(QStringLiteral("NMPRODUTO"), 50, QStringLiteral("Nome"));
  q.AddStringField(QStringLiteral("SGUNIDADE"), 10, QStringLiteral("Unidade"));
}

void defineValorItem(TADOIBQuery& q) {
  // Unlike in qryProduto, P_CDPRODUTO is matched with the CDPRODUTO column itself, so a CDARVPROD
  // is not the value to pass.
  q.SQL = QStringLiteral("SELECT VRLIMITEPROD FROM PRODTIPOSUPRI WHERE CDPRODUTO = :P_CDPRODUTO");
  q.AddFloatField(QStringLiteral("VRLIMITEPROD"));
}

void defineInsereItens(TADOIBQuery& q) {
  // Builds ready-made item lines for one type, under the same eleven column names as the item
  // record set. Request key and supplier come as single blanks and the quantity as 0, while the
  // limit fills three columns: a limit of 150 gives 150 as limit, item value and total, and a null
  // limit gives 0 in all three.
  q.SQL = QStringLiteral(
      "SELECT ' ' AS CDFILISOLI, ' ' AS NRSOLISUPRI, PTS.CDPRODUTO AS CDPRODSOLISUP, "
      "PRO.CDARVPROD, PRO.NMPRODUTO, 0 AS QTPRODSOLISUP, ' ' AS NMFORNSOLISUP, "
      "TO_NUMBER(NVL(PTS.VRLIMITEPROD, 0)) AS VRLIMITESOLISUP, "
      "TO_NUMBER(NVL(PTS.VRLIMITEPROD, 0)) AS VRITEMSOLISUP, "
      "TO_NUMBER(NVL(PTS.VRLIMITEPROD, 0)) AS VRTOTAL, PRO.SGUNIDADE "
      "FROM PRODTIPOSUPRI PTS, PRODUTO PRO WHERE (PTS.CDPRODUTO = PRO.CDPRODUTO) "
      "AND (PTS.CDTIPOSUPRI = :P_CDTIPOSUPRI) ORDER BY PRO.CDARVPROD");
  // The quantity's cast, here and in the next two dialects, fixes the column's type, which a bare
  // literal would leave to the server.
  q.SQL_ORACLE = QStringLiteral(
      "SELECT ' ' AS CDFILISOLI, ' ' AS NRSOLISUPRI, PTS.CDPRODUTO AS CDPRODSOLISUP, "
      "PRO.CDARVPROD, PRO.NMPRODUTO, CAST('0' AS INTEGER) AS QTPRODSOLISUP, "
      "' ' AS NMFORNSOLISUP, TO_NUMBER(NVL(PTS.VRLIMITEPROD, 0)) AS VRLIMITESOLISUP, "
      "TO_NUMBER(NVL(PTS.VRLIMITEPROD, 0)) AS VRITEMSOLISUP, "
      "TO_NUMBER(NVL(PTS.VRLIMITEPROD, 0)) AS VRTOTAL, PRO.SGUNIDADE "
      "FROM PRODTIPOSUPRI PTS, PRODUTO PRO WHERE (PTS.CDPRODUTO = PRO.CDPRODUTO) "
      "AND (PTS.CDTIPOSUPRI = :P_CDTIPOSUPRI) ORDER BY PRO.CDARVPROD");
  q.SQL_MSSQL = QStringLiteral(
      "SELECT ' ' AS CDFILISOLI, ' ' AS NRSOLISUPRI, PTS.CDPRODUTO AS CDPRODSOLISUP, "
      "PRO.CDARVPROD, PRO.NMPRODUTO, CONVERT(DOUBLE PRECISION, '0') AS QTPRODSOLISUP, "
      "' ' AS NMFORNSOLISUP, ISNULL(PTS.VRLIMITEPROD, 0) AS VRLIMITESOLISUP, "
      "ISNULL(PTS.VRLIMITEPROD, 0) AS VRITEMSOLISUP, ISNULL(PTS.VRLIMITEPROD, 0) AS VRTOTAL, "
      "PRO.SGUNIDADE FROM PRODTIPOSUPRI PTS, PRODUTO PRO WHERE (PTS.CDPRODUTO = PRO.CDPRODUTO) "
      "AND (PTS.CDTIPOSUPRI = :P_CDTIPOSUPRI) ORDER BY PRO.CDARVPROD");
  // A null limit stays null here; the readers of these columns take it as 0.
  q.SQL_IB = QStringLiteral(
      "SELECT ' ' AS CDFILISOLI, ' ' AS NRSOLISUPRI, PTS.CDPRODUTO AS CDPRODSOLISUP, "
      "PRO.CDARVPROD, PRO.NMPRODUTO, CAST(0 AS FLOAT) AS QTPRODSOLISUP, ' ' AS NMFORNSOLISUP, "
      "CAST(PTS.VRLIMITEPROD AS FLOAT) AS VRLIMITESOLISUP, "
      "CAST(PTS.VRLIMITEPROD AS FLOAT) AS VRITEMSOLISUP, "
      "CAST(PTS.VRLIMITEPROD AS FLOAT) AS VRTOTAL, PRO.SGUNIDADE "
      "FROM PRODTIPOSUPRI PTS, PRODUTO PRO WHERE (PTS.CDPRODUTO = PRO.CDPRODUTO) "
      "AND (PTS.CDTIPOSUPRI = :P_CDTIPOSUPRI) ORDER BY PRO.CDARVPROD");
  // One character is enough for the blank the statement selects, though the item set declares this
  // name with a width of 4.
  q.AddStringField(QStringLiteral("CDFILISOLI"), 1, {}, false);
  q.AddStringField(QStringLiteral("NRSOLISUPRI"), 1, {}, false);
  q.AddStringField(QStringLiteral("CDPRODSOLISUP"), 10, {}, false);
  q.AddStringField(QStringLiteral("CDARVPROD"), kDefaultTextWidth, QStringLiteral("Código"));
  q.AddStringField(QStringLiteral("NMPRODUTO"), 50, QStringLiteral("Nome"));
  q.AddStringField(QStringLiteral("NMFORNSOLISUP"), 1, {}, false);
  q.AddFloatField(QStringLiteral("VRLIMITESOLISUP"), {}, false);
  q.AddFloatField(QStringLiteral("VRITEMSOLISUP"), {}, false);
  q.AddFloatField(QStringLiteral("VRTOTAL"), {}, false);
  q.AddStringField(QStringLiteral("SGUNIDADE"), 10, {}, false);
  q.AddFloatField(QStringLiteral("QTPRODSOLISUP"), {}, false);
}

}  // namespace

// Members are built in the order the struct declares them, so each query exists before a data
// source takes its address, and the sources are destroyed before the queries. Declaring a source
// above its query would undo that.
TSoliSupriQueries::TSoliSupriQueries(dtmDBGeral* database)
    : qryFilial(QStringLiteral("qryFilial"), database),
      qryCentCust(QStringLiteral("qryCentCust"), database),
      qryTipo(QStringLiteral("qryTipo"), database),
      qryFornecedor(QStringLiteral("qryFornecedor"), database),
      qryCliente(QStringLiteral("qryCliente"), database),
      qryOperAcesso(QStringLiteral("qryOperAcesso"), database),
      qryOperador(QStringLiteral("qryOperador"), database),
      qryVdOpTipo(QStringLiteral("qryVdOpTipo"), database),
      qryVdTipo(QStringLiteral("qryVdTipo"), database),
      qryFiliPadrao(QStringLiteral("qryFiliPadrao"), database),
      qryProduto(QStringLiteral("qryProduto"), database),
      qryValorItem(QStringLiteral("qryValorItem"), database),
      qryInsereItens(QStringLiteral("qryInsereItens"), database),
      dtsFilial(QStringLiteral("dtsFilial"), &qryFilial.Query),
      dtsCentCust(QStringLiteral("dtsCentCust"), &qryCentCust.Query),
      dtsTipo(QStringLiteral("dtsTipo"), &qryTipo.Query),
      dtsFornecedor(QStringLiteral("dtsFornecedor"), &qryFornecedor.Query),
      dtsCliente(QStringLiteral("dtsCliente"), &qryCliente.Query),
      dtsInsereItens(QStringLiteral("dtsInsereItens"), &qryInsereItens.Query) {
  defineFilial(qryFilial);
  defineCentCust(qryCentCust);
  defineTipo(qryTipo);
  defineFornecedor(qryFornecedor);
  defineCliente(qryCliente);
  // Both get the same texts and columns but remain separate objects, so each can be opened for its
  // own supplier and operator.
  defineOperatorQuery(qryOperAcesso);
  defineOperatorQuery(qryOperador);
  defineVdOpTipo(qryVdOpTipo);
  defineVdTipo(qryVdTipo);
  defineFiliPadrao(qryFiliPadrao);
  defineProduto(qryProduto);
  defineValorItem(qryValorItem);
  defineInsereItens(qryInsereItens);
}

// Kept by hand: a query added to the struct has to be added here too, or loops over this list pass
// it by, such as the one in declareRecords that exposes the queries. The pointers lead into this
// object and are valid only while it lives.
QList<TADOIBQuery*> TSoliSupriQueries::All() {
  return {&qryFilial,     &qryCentCust,  &qryTipo,       &qryFornecedor, &qryCliente,
          &qryOperAcesso, &qryOperador,  &qryVdOpTipo,   &qryVdTipo,     &qryFiliPadrao,
          &qryProduto,    &qryValorItem, &qryInsereItens};
}
