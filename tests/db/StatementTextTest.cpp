// The statement texts of every lookup, as the database of each dialect receives them: the
// generic and InterBase texts word for word, the Oracle and Microsoft SQL Server texts as the
// generic ones with their dialect's functions and conversions.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <map>

#include "filter/FiltroSoliSupriQueries.h"
#include "screen/SoliSupriQueries.h"
#include "tests/db/TestPrinters.h"

using rqm::db::Dialect;

namespace {

// The texts ending in G are the generic ones. NVL(:P_CDFILIAL, CDFILIAL) makes the code optional:
// with a NULL parameter the column is compared with itself, so each row passes; with '0001' only
// that branch does.
constexpr const char* kFilialG =
    "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = NVL(:P_CDFILIAL, CDFILIAL) ORDER BY "
    "CDFILIAL";
// InterBase takes the optional parameter through PARAM, joined in the FROM clause as a source with
// one column, also named PARAM. NVLSTR then plays the part that NVL has in the generic text.
constexpr const char* kFilialIB =
    "SELECT CDFILIAL, NMFILIAL FROM FILIAL, PARAM(:P_CDFILIAL) FILI WHERE CDFILIAL = "
    "NVLSTR(FILI.PARAM, CDFILIAL) ORDER BY CDFILIAL";
// Only the cost centre is optional. P_CDFILIAL is compared directly, so a NULL branch matches
// nothing instead of listing all the branches.
constexpr const char* kCentCustG =
    "SELECT CC.CDCENTCUST, CC.NMCENTCUST FROM CENTCUST CC, CENTCUSTFIL CF WHERE CF.CDFILIAL = "
    ":P_CDFILIAL AND CC.CDCENTCUST = CF.CDCENTCUST AND CC.CDCENTCUST = NVL(:P_CDCENTCUST, "
    "CC.CDCENTCUST) ORDER BY CC.CDCENTCUST";
// Just the optional parameter goes through PARAM; P_CDFILIAL stays a plain comparison.
// P_CDCENTCUST therefore comes first in this text, while it comes second in the generic one.
constexpr const char* kCentCustIB =
    "SELECT CC.CDCENTCUST, CC.NMCENTCUST FROM CENTCUST CC, CENTCUSTFIL CF, PARAM(:P_CDCENTCUST) P1 "
    "WHERE CF.CDFILIAL = :P_CDFILIAL AND CC.CDCENTCUST = CF.CDCENTCUST AND CC.CDCENTCUST = "
    "NVLSTR(P1.PARAM, CC.CDCENTCUST) ORDER BY CC.CDCENTCUST";
// Here a second parameter, not a NULL code, asks for the full list: 'T' in P_TCDTIPOSUPRI makes
// the OR true for each row. With no NVL in it, the text needs no version per dialect.
constexpr const char* kTipoG =
    "SELECT T.CDTIPOSUPRI, T.NMTIPOSUPRI, T.IDTIPOSUPRI, T.IDACERTOSUPRI FROM TIPOSUPRI T WHERE "
    "(T.CDTIPOSUPRI = :P_CDTIPOSUPRI OR :P_TCDTIPOSUPRI = 'T') ORDER BY T.CDTIPOSUPRI";
// P_CDFORNECED is matched against NRINSJURFORN, not against CDFORNECED, in spite of its name. A
// row whose NRINSJURFORN is NULL is left out even when no number is given, because NULL = NULL is
// not true in SQL.
constexpr const char* kFornecedorG =
    "SELECT CDFORNECED, NRINSJURFORN, NMRAZSOCFORN, NMFANTFORN, IDTPIJURFORN FROM FORNECEDOR WHERE "
    "NRINSJURFORN = NVL(:P_CDFORNECED, NRINSJURFORN) ORDER BY NMRAZSOCFORN";
constexpr const char* kFornecedorIB =
    "SELECT CDFORNECED, NRINSJURFORN, NMRAZSOCFORN, NMFANTFORN, IDTPIJURFORN FROM FORNECEDOR, "
    "PARAM(:P_CDFORNECED) P1 WHERE NRINSJURFORN = NVLSTR(P1.PARAM, NRINSJURFORN) ORDER BY "
    "NMRAZSOCFORN";
// As with the suppliers, the parameter named after the code is matched against the registration
// column NRINSJURCLIE, and the rows are sorted by name rather than by that number.
constexpr const char* kClienteG =
    "SELECT NRINSJURCLIE, IDTPIJURCLIE, NMFANTCLIE, NMRAZSOCCLIE, CDCLIENTE FROM CLIENTE WHERE "
    "NRINSJURCLIE = NVL(:P_CDCLIENTE, NRINSJURCLIE) ORDER BY NMRAZSOCCLIE";
constexpr const char* kClienteIB =
    "SELECT NRINSJURCLIE, IDTPIJURCLIE, NMFANTCLIE, NMRAZSOCCLIE, CDCLIENTE FROM CLIENTE, "
    "PARAM(:P_CDCLIENTE) P1 WHERE NRINSJURCLIE = NVLSTR(P1.PARAM, NRINSJURCLIE) ORDER BY "
    "NMRAZSOCCLIE";
// Expected for both qryOperAcesso and qryOperador. The operator is optional, but P_CDFORNECED is
// not: the join keeps only operators entered in OPERAPROVSUPRI as CDGERENTEAPROV for that
// supplier.
constexpr const char* kOperG =
    "SELECT OPERADOR.CDOPERADOR, OPERADOR.NMOPERADOR FROM OPERADOR, OPERAPROVSUPRI WHERE "
    "OPERADOR.CDOPERADOR = OPERAPROVSUPRI.CDGERENTEAPROV AND OPERADOR.CDOPERADOR = "
    "NVL(:P_CDOPERADOR, OPERADOR.CDOPERADOR) AND OPERAPROVSUPRI.CDFORNECED = :P_CDFORNECED ORDER "
    "BY OPERADOR.CDOPERADOR";
constexpr const char* kOperIB =
    "SELECT OPERADOR.CDOPERADOR, OPERADOR.NMOPERADOR FROM OPERADOR, OPERAPROVSUPRI, "
    "PARAM(:P_CDOPERADOR) OPERA WHERE OPERADOR.CDOPERADOR = OPERAPROVSUPRI.CDGERENTEAPROV AND "
    "OPERADOR.CDOPERADOR = NVLSTR(OPERA.PARAM, OPERADOR.CDOPERADOR) AND OPERAPROVSUPRI.CDFORNECED "
    "= :P_CDFORNECED ORDER BY OPERADOR.CDOPERADOR";
// Returns a row only when this operator is entered for this type. kVdTipoG drops the operator
// condition and so tells whether the type has operators entered at all.
constexpr const char* kVdOpTipoG =
    "SELECT CDOPERADOR FROM OPERTIPOSUPRI WHERE CDTIPOSUPRI = :P_CDTIPOSUPRI AND CDOPERADOR = "
    ":P_CDOPERADOR";
constexpr const char* kVdTipoG =
    "SELECT CDOPERADOR FROM OPERTIPOSUPRI WHERE CDTIPOSUPRI = :P_CDTIPOSUPRI";
// Has no parameter and no dialect function, so one text serves the dialects. It stands in the
// interBase column of kExpected because the query's generic text is empty.
constexpr const char* kFiliPadrao = "SELECT CDFILSOLISUP FROM PARGERALRQM";
// The join through PRSUBGRPROD keeps only products in the group and subgroup that PARGERALRQM
// names. 'T' in P_TCDPRODUTO lifts the code condition alone, never that restriction. The code
// given is matched against CDARVPROD, not CDPRODUTO.
constexpr const char* kProdutoG =
    "SELECT P.CDPRODUTO, P.NMPRODUTO, P.CDARVPROD, P.SGUNIDADE FROM PRODUTO P, PRSUBGRPROD R, "
    "PARGERALRQM G WHERE (P.CDPRODUTO = R.CDPRODUTO) AND (R.CDGRUPPROD = G.CDGRUPPRODDESP) AND "
    "(R.CDSUBGRPROD = G.CDSUBGRPRODDESP) AND (P.CDARVPROD = :P_CDPRODUTO OR :P_TCDPRODUTO = 'T') "
    "ORDER BY P.CDPRODUTO";
constexpr const char* kValorItemG =
    "SELECT VRLIMITEPROD FROM PRODTIPOSUPRI WHERE CDPRODUTO = :P_CDPRODUTO";
// Builds item lines from the products of a type: blanks and a zero quantity where no table has a
// value, and the limit three times, with a NULL limit read as 0. The tests derive the other
// dialects' texts by replacing exact fragments of this one, so its spacing and its ", 0 AS
// QTPRODSOLISUP" must stay as they are or be changed there too.
constexpr const char* kInsereItensG =
    "SELECT ' ' AS CDFILISOLI, ' ' AS NRSOLISUPRI, PTS.CDPRODUTO AS CDPRODSOLISUP, PRO.CDARVPROD, "
    "PRO.NMPRODUTO, 0 AS QTPRODSOLISUP, ' ' AS NMFORNSOLISUP, TO_NUMBER(NVL(PTS.VRLIMITEPROD, 0)) "
    "AS VRLIMITESOLISUP, TO_NUMBER(NVL(PTS.VRLIMITEPROD, 0)) AS VRITEMSOLISUP, "
    "TO_NUMBER(NVL(PTS.VRLIMITEPROD, 0)) AS VRTOTAL, PRO.SGUNIDADE FROM PRODTIPOSUPRI PTS, PRODUTO "
    "PRO WHERE (PTS.CDPRODUTO = PRO.CDPRODUTO) AND (PTS.CDTIPOSUPRI = :P_CDTIPOSUPRI) ORDER BY "
    "PRO.CDARVPROD";
constexpr const char* kTipoSupG =
    "SELECT CDTIPOSUPRI, NMTIPOSUPRI FROM TIPOSUPRI ORDER BY CDTIPOSUPRI";
constexpr const char* kFornBenefG =
    "SELECT CDFORNECED, NRINSJURFORN, NMRAZSOCFORN, NMFANTFORN, IDTPIJURFORN FROM FORNECEDOR ORDER "
    "BY NMRAZSOCFORN";

// Line breaks and runs of blanks carry no meaning.
QString normalized(const QString& text) {
  // simplified() trims the ends and turns each run of whitespace into one blank. It does not
  // remove blanks, so "NVL( :P" still differs from "NVL(:P", and the literal ' ' in kInsereItensG
  // survives.
  return text.simplified();
}

// Rewrites a generic text by plain text replacement, the most specific patterns first. A text that
// holds none of the patterns comes back unchanged, which is what the queries without an MSSQL text
// rely on.
QString mssqlFromGeneric(QString text) {
  text.replace(QStringLiteral(", 0 AS QTPRODSOLISUP"),
               QStringLiteral(", CONVERT(DOUBLE PRECISION, '0') AS QTPRODSOLISUP"));
  // Must run before the general NVL replacement below. That one would turn the fragment into
  // TO_NUMBER(ISNULL(...)), this pattern would no longer be found, and TO_NUMBER would stay in the
  // expected text.
  text.replace(QStringLiteral("TO_NUMBER(NVL(PTS.VRLIMITEPROD, 0))"),
               QStringLiteral("ISNULL(PTS.VRLIMITEPROD, 0)"));
  // Handles the optional parameters: NVL(:P_CDFILIAL, CDFILIAL) becomes ISNULL(:P_CDFILIAL,
  // CDFILIAL).
  text.replace(QStringLiteral("NVL("), QStringLiteral("ISNULL("));
  return text;
}

// One row per query. The two flags tell a text the query carries itself from one that TextFor
// falls back to: with a false flag the query's own property must be empty while the dialect still
// gets the generic text. Where generic is null, interBase also supplies the expected Oracle and
// MSSQL texts.
struct Expected {
  const char* query;
  const char* generic;    // null: the query has no generic text
  const char* interBase;  // null: InterBase runs the generic text
  bool oracleOwnText;     // the query carries an Oracle text (the generic one, unless derived)
  bool mssqlOwnText;      // the query carries an MSSQL text, derived from the generic one
};

// The rows must match the queries of the fixture one to one. qryFilial has no Oracle text although
// it has an MSSQL one, so Oracle runs its generic text. For qryInsereItens the null does not mean
// that InterBase runs the generic text; that dialect is checked in a test of its own.
const Expected kExpected[] = {
    {"qryFilial", kFilialG, kFilialIB, false, true},
    {"qryCentCust", kCentCustG, kCentCustIB, true, true},
    {"qryTipo", kTipoG, nullptr, false, false},
    {"qryFornecedor", kFornecedorG, kFornecedorIB, true, true},
    {"qryCliente", kClienteG, kClienteIB, true, true},
    {"qryOperAcesso", kOperG, kOperIB, true, true},
    {"qryOperador", kOperG, kOperIB, true, true},
    {"qryVdOpTipo", kVdOpTipoG, nullptr, false, false},
    {"qryVdTipo", kVdTipoG, nullptr, false, false},
    {"qryFiliPadrao", nullptr, kFiliPadrao, true, true},
    {"qryProduto", kProdutoG, kProdutoG, true, true},
    {"qryValorItem", kValorItemG, nullptr, false, false},
    {"qryInsereItens", kInsereItensG, nullptr, true, true},
    {"qryTipoSup", kTipoSupG, nullptr, false, false},
    {"qryFornBenef", kFornBenefG, nullptr, false, false},
};

// Gathers the queries of the screen and of the filter under their names, so that a table of
// expectations can address them by text. The map points into the two members beside it and is
// valid only as long as the fixture; each test gets a new one, so parameters set in one test do
// not reach the next.
class StatementTexts : public ::testing::Test {
 protected:
  StatementTexts() {
    for (TADOIBQuery* q : screen.All())
      byName[q->Name()] = q;
    // The filter's queries are entered one by one, so a query added there needs a line here before
    // the tests see it.
    byName[filter.qryTipoSup.Name()] = &filter.qryTipoSup;
    byName[filter.qryFornBenef.Name()] = &filter.qryFornBenef;
  }
  TSoliSupriQueries screen;
  TFiltroSoliSupriQueries filter;
  std::map<QString, TADOIBQuery*> byName;
};

TEST_F(StatementTexts, EveryDialectRunsItsText) {
  // A query added without a row in kExpected fails here, and a row naming an unknown query makes
  // at() throw below. Together they keep queries from going unchecked.
  ASSERT_EQ(byName.size(), std::size(kExpected));
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.query);
    const TADOIBQuery& q = *byName.at(QString::fromLatin1(e.query));
    // Without a generic text the expected value is empty, so the SQL property must then be empty
    // too.
    const QString generic = QString::fromUtf8(e.generic ? e.generic : "");
    EXPECT_EQ(normalized(q.SQL), generic);

    // Oracle: its own text (the generic one, but for the quantity of qryInsereItens), else the
    // generic one. qryFiliPadrao shares one statement among the three dialects.
    QString oracle = e.generic ? generic : QString::fromUtf8(e.interBase);
    oracle.replace(QStringLiteral(", 0 AS QTPRODSOLISUP"),
                   QStringLiteral(", CAST('0' AS INTEGER) AS QTPRODSOLISUP"));
    // A null QString compares equal to an empty one, so this demands that no Oracle text is set.
    // The next check then proves the fallback: for qryFilial, SQL_ORACLE is empty and TextFor
    // gives kFilialG.
    EXPECT_EQ(normalized(q.SQL_ORACLE), e.oracleOwnText ? oracle : QString());
    EXPECT_EQ(normalized(q.TextFor(Dialect::Oracle)), oracle);

    // The conversion is applied even where no MSSQL text is expected. For qryTipo it changes
    // nothing, so the generic text must come out; an NVL added to such a query would fail the
    // TextFor check until it gets an MSSQL text.
    const QString mssql = e.generic ? mssqlFromGeneric(generic) : QString::fromUtf8(e.interBase);
    EXPECT_EQ(normalized(q.SQL_MSSQL), e.mssqlOwnText ? mssql : QString());
    EXPECT_EQ(normalized(q.TextFor(Dialect::MsSql)), mssql);

    // qryInsereItens has an InterBase text of its own: InterBaseItemLinesKeepANullLimit.
    if (q.Name() != u"qryInsereItens") {
      const QString interBase = e.interBase ? QString::fromUtf8(e.interBase) : generic;
      EXPECT_EQ(normalized(q.TextFor(Dialect::InterBase)), interBase);
    }

    // SQLite runs the generic text, or the Oracle one where there is no generic text.
    EXPECT_EQ(normalized(q.TextFor(Dialect::Sqlite)), e.generic ? generic : oracle);
  }
}

// A given code runs the generic text with "NVL(:P, column)" written as ":P", on every dialect,
// so that the column's index finds the row; no other query has such a form.
TEST_F(StatementTexts, GivenCodesRunTheIndexedForm) {
  // For each query with an optional code: the parameter that decides, and the exact fragment of
  // the generic text that its plain form replaces.
  const std::map<QString, std::pair<QString, QString>> given = {
      {"qryFilial", {"P_CDFILIAL", "NVL(:P_CDFILIAL, CDFILIAL)"}},
      {"qryCentCust", {"P_CDCENTCUST", "NVL(:P_CDCENTCUST, CC.CDCENTCUST)"}},
      {"qryFornecedor", {"P_CDFORNECED", "NVL(:P_CDFORNECED, NRINSJURFORN)"}},
      {"qryCliente", {"P_CDCLIENTE", "NVL(:P_CDCLIENTE, NRINSJURCLIE)"}},
      {"qryOperAcesso", {"P_CDOPERADOR", "NVL(:P_CDOPERADOR, OPERADOR.CDOPERADOR)"}},
      {"qryOperador", {"P_CDOPERADOR", "NVL(:P_CDOPERADOR, OPERADOR.CDOPERADOR)"}},
  };
  for (const auto& [name, query] : byName) {
    SCOPED_TRACE(name.toStdString());
    const auto it = given.find(name);
    // Queries outside the map must leave both properties empty, so that adding an indexed form
    // without listing it here fails.
    if (it == given.end()) {
      EXPECT_TRUE(query->GivenParam.isEmpty());
      EXPECT_TRUE(query->SQL_GIVEN.isEmpty());
      continue;
    }
    const auto& [param, anyValue] = it->second;
    EXPECT_EQ(query->GivenParam, param);
    QString expected = normalized(query->SQL);
    // Without this check a fragment that no longer matches would leave the replacement without
    // effect, and the comparison would be made against the unchanged text.
    ASSERT_TRUE(expected.contains(anyValue));
    // For qryFilial, "CDFILIAL = NVL(:P_CDFILIAL, CDFILIAL)" becomes "CDFILIAL = :P_CDFILIAL".
    expected.replace(anyValue, QLatin1Char(':') + param);
    EXPECT_EQ(normalized(query->SQL_GIVEN), expected);
    // The one text is run by all four dialects, so no NVL may remain in it: the MSSQL and
    // InterBase texts use other functions in its place.
    EXPECT_FALSE(expected.contains(QStringLiteral("NVL")));

    // Only a given code runs it: an empty one lists every row with the dialect's own text.
    query->ParamByName(param)->SetAsString(QString());
    for (Dialect d : {Dialect::Sqlite, Dialect::InterBase, Dialect::Oracle, Dialect::MsSql})
      EXPECT_EQ(query->TextToRun(d), query->TextFor(d));
    // The same query object now switches to the indexed form, so the choice is made from the
    // parameter's value at the time of the call.
    query->ParamByName(param)->SetAsString(QStringLiteral("0001"));
    for (Dialect d : {Dialect::Sqlite, Dialect::InterBase, Dialect::Oracle, Dialect::MsSql})
      EXPECT_EQ(query->TextToRun(d), query->SQL_GIVEN);
  }
}

// InterBase differs from the other dialects in its result too: the limit is cast without NVL, so a
// product with no limit gives NULL in the three value columns, where the generic text gives 0.
TEST_F(StatementTexts, InterBaseItemLinesKeepANullLimit) {
  QString expected = QString::fromUtf8(kInsereItensG);
  expected.replace(QStringLiteral(", 0 AS QTPRODSOLISUP"),
                   QStringLiteral(", CAST(0 AS FLOAT) AS QTPRODSOLISUP"));
  // replace() changes all occurrences, so this covers VRLIMITESOLISUP, VRITEMSOLISUP and VRTOTAL
  // at once.
  expected.replace(QStringLiteral("TO_NUMBER(NVL(PTS.VRLIMITEPROD, 0))"),
                   QStringLiteral("CAST(PTS.VRLIMITEPROD AS FLOAT)"));
  EXPECT_EQ(normalized(screen.qryInsereItens.SQL_IB), expected);
}

// What a search dialog shows: the visible columns in order, with their labels and widths.
TEST_F(StatementTexts, SearchesShowTheVisibleColumnsInOrder) {
  // The visible columns are given as field name, label and width, the hidden ones by name only.
  // Both lists are in field order, and a column missing from both makes the test fail.
  struct Shown {
    const char* query;
    std::vector<std::tuple<const char*, const char*, int>> visible;
    std::vector<const char*> hidden;
  };
  // The order is that of the fields, not of the SELECT: qryFornecedor selects NMRAZSOCFORN before
  // NMFANTFORN but shows them the other way round, while qryFornBenef, with the same columns,
  // shows NMRAZSOCFORN first.
  const Shown shown[] = {
      {"qryFilial", {{"CDFILIAL", "Código", 4}, {"NMFILIAL", "Nome", 30}}, {}},
      {"qryCentCust", {{"CDCENTCUST", "Código", 4}, {"NMCENTCUST", "Nome", 40}}, {}},
      {"qryTipo",
       {{"CDTIPOSUPRI", "Código", 3}, {"NMTIPOSUPRI", "Nome", 50}},
       {"IDTIPOSUPRI", "IDACERTOSUPRI"}},
      {"qryFornecedor",
       {{"NRINSJURFORN", "Inscrição", 20},
        {"NMFANTFORN", "Nome Fantasia", 40},
        {"NMRAZSOCFORN", "Razão Social", 40}},
       {"IDTPIJURFORN", "CDFORNECED"}},
      {"qryCliente",
       {{"NRINSJURCLIE", "Inscrição", 20},
        {"NMRAZSOCCLIE", "Razão Social", 50},
        {"NMFANTCLIE", "Nome Fantasia", 50}},
       {"IDTPIJURCLIE", "CDCLIENTE"}},
      {"qryOperAcesso", {{"CDOPERADOR", "Código", 12}, {"NMOPERADOR", "Nome", 40}}, {}},
      {"qryProduto",
       {{"CDARVPROD", "Código", 20}, {"NMPRODUTO", "Nome", 50}, {"SGUNIDADE", "Unidade", 10}},
       {"CDPRODUTO"}},
      {"qryInsereItens",
       {{"CDARVPROD", "Código", 20}, {"NMPRODUTO", "Nome", 50}},
       {"CDFILISOLI", "NRSOLISUPRI", "CDPRODSOLISUP", "NMFORNSOLISUP", "VRLIMITESOLISUP",
        "VRITEMSOLISUP", "VRTOTAL", "SGUNIDADE", "QTPRODSOLISUP"}},
      {"qryTipoSup", {{"CDTIPOSUPRI", "Código", 3}, {"NMTIPOSUPRI", "Tipo de Suprimento", 50}}, {}},
      {"qryFornBenef",
       {{"NRINSJURFORN", "Inscrição", 20},
        {"NMRAZSOCFORN", "Razão Social", 40},
        {"NMFANTFORN", "Nome Fantasia", 40}},
       {"CDFORNECED", "IDTPIJURFORN"}},
  };
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.query);
    const TADOIBQuery& q = *byName.at(QString::fromLatin1(s.query));
    std::vector<std::tuple<QString, QString, int>> visible, expectedVisible;
    QStringList hidden, expectedHidden;
    // Splits the fields into two lists that each keep their order. How hidden fields are
    // interleaved with visible ones is therefore not compared.
    for (TField* f : q.Query.Fields()) {
      if (f->Visible)
        visible.emplace_back(f->FieldName(), f->DisplayLabel, f->Size());
      else
        hidden.append(f->FieldName());
    }
    for (const auto& [name, label, width] : s.visible)
      expectedVisible.emplace_back(QString::fromLatin1(name), QString::fromUtf8(label), width);
    for (const char* name : s.hidden)
      expectedHidden.append(QString::fromLatin1(name));
    EXPECT_EQ(visible, expectedVisible);
    EXPECT_EQ(hidden, expectedHidden);
  }
}

}  // namespace
