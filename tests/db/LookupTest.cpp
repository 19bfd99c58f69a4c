// Every lookup query of the screen and the filter against the demo data, on SQLite with the
// generic texts and on Firebird with the InterBase texts: the same answers on both.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "filter/FiltroSoliSupriQueries.h"
#include "screen/SoliSupriQueries.h"
#include "tests/db/TestDatabases.h"
#include "tests/db/TestPrinters.h"

using rqm::db::Dialect;

namespace {

// Stands for a null cell in the expected rows. cellText returns the same text, which keeps a null
// apart from an empty string and from zero.
constexpr const char* kNull = "<null>";

// One query run with its parameters and the rows it must give. The strings are literals, so the
// pointers stay valid in every copy that GoogleTest makes of a case.
struct LookupCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique in the list.
  const char* label;
  const char* query;
  // Name and value pairs, each set as text. An empty value is set like any other and not left out.
  std::vector<std::pair<const char*, const char*>> params;
  // Only these columns are compared, so each row below needs one cell per column, in the same
  // order.
  std::vector<const char*> columns;
  std::vector<std::vector<const char*>> rows;  // in the expected order
  // When set, both sides are sorted before they are compared; otherwise the order of the rows is
  // part of the expectation.
  bool anyOrder = false;                       // the statement has no ORDER BY
  // Where InterBase answers otherwise (qryInsereItens keeps a null limit), its rows.
  std::vector<std::vector<const char*>> interBaseRows = {};
};

// The list is built at the first call and shared afterwards. Cells must be written as cellText
// renders them: a limit of 1500.00 is 1500, while a code such as 0101001 keeps its leading zero.
const std::vector<LookupCase>& cases() {
  // The fields are given by position and the last two may be left out, so a case with InterBase
  // rows has to spell out anyOrder before them. Cases with SQL in a value expect no rows: pasted
  // into the statement, 0001' OR '1'='1 would match every branch, but as a bound value it is only
  // a code that nobody has.
  static const std::vector<LookupCase> all = {
      // Branches
      {"FilialAll",
       "qryFilial",
       {{"P_CDFILIAL", ""}},
       {"CDFILIAL"},
       {{"0001"}, {"0002"}, {"0003"}, {"0004"}, {"0005"}}},
      {"FilialOne",
       "qryFilial",
       {{"P_CDFILIAL", "0001"}},
       {"CDFILIAL", "NMFILIAL"},
       {{"0001", "Matriz São Paulo"}}},
      {"FilialUnknown", "qryFilial", {{"P_CDFILIAL", "0009"}}, {"CDFILIAL"}, {}},
      {"FilialCodeIsCaseAndBlankExact", "qryFilial", {{"P_CDFILIAL", " 001"}}, {"CDFILIAL"}, {}},
      {"FilialQuoteIsJustACode",
       "qryFilial",
       {{"P_CDFILIAL", "0001' OR '1'='1"}},
       {"CDFILIAL"},
       {}},
      {"FilialSqlTextIsJustACode",
       "qryFilial",
       {{"P_CDFILIAL", "'; DELETE FROM FILIAL; --"}},
       {"CDFILIAL"},
       {}},
      {"FilialCodeLongerThanAnyParameter",
       "qryFilial",
       {{"P_CDFILIAL",
         "0001 OR 1=1 0123456789012345678901234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890123456789"}},
       {"CDFILIAL"},
       {}},
      {"FilialNonAsciiCode", "qryFilial", {{"P_CDFILIAL", "çãõ€"}}, {"CDFILIAL"}, {}},
      // Cost centres of a branch
      {"CentCustEmptyBranchYieldsNothing",
       "qryCentCust",
       {{"P_CDCENTCUST", ""}, {"P_CDFILIAL", ""}},
       {"CDCENTCUST"},
       {}},
      {"CentCustOfBranch",
       "qryCentCust",
       {{"P_CDCENTCUST", ""}, {"P_CDFILIAL", "0001"}},
       {"CDCENTCUST"},
       {{"0100"}, {"0200"}, {"0300"}, {"0400"}}},
      {"CentCustOfOtherBranchByCode",
       "qryCentCust",
       {{"P_CDCENTCUST", ""}, {"P_CDFILIAL", "0003"}},
       {"CDCENTCUST", "NMCENTCUST"},
       {{"0400", "Logística"}, {"0600", "Recursos Humanos"}}},
      {"CentCustOneLinked",
       "qryCentCust",
       {{"P_CDCENTCUST", "0300"}, {"P_CDFILIAL", "0001"}},
       {"CDCENTCUST"},
       {{"0300"}}},
      {"CentCustNotLinkedToBranch",
       "qryCentCust",
       {{"P_CDCENTCUST", "0100"}, {"P_CDFILIAL", "0003"}},
       {"CDCENTCUST"},
       {}},
      {"CentCustBranchWithoutAny",
       "qryCentCust",
       {{"P_CDCENTCUST", ""}, {"P_CDFILIAL", "0004"}},
       {"CDCENTCUST"},
       {}},
      {"CentCustQuoteInBranch",
       "qryCentCust",
       {{"P_CDCENTCUST", ""}, {"P_CDFILIAL", "0001' OR 'x'='x"}},
       {"CDCENTCUST"},
       {}},
      // Supply types
      {"TipoFlagTListsAll",
       "qryTipo",
       {{"P_CDTIPOSUPRI", ""}, {"P_TCDTIPOSUPRI", "T"}},
       {"CDTIPOSUPRI"},
       {{"001"}, {"002"}, {"003"}, {"004"}, {"005"}}},
      {"TipoFlagTIgnoresTheCode",
       "qryTipo",
       {{"P_CDTIPOSUPRI", "002"}, {"P_TCDTIPOSUPRI", "T"}},
       {"CDTIPOSUPRI"},
       {{"001"}, {"002"}, {"003"}, {"004"}, {"005"}}},
      {"TipoOneCode",
       "qryTipo",
       {{"P_CDTIPOSUPRI", "002"}, {"P_TCDTIPOSUPRI", ""}},
       {"CDTIPOSUPRI", "NMTIPOSUPRI", "IDTIPOSUPRI", "IDACERTOSUPRI"},
       {{"002", "Material de escritório", "M", "N"}}},
      {"TipoEmptyCodeAndFlag",
       "qryTipo",
       {{"P_CDTIPOSUPRI", ""}, {"P_TCDTIPOSUPRI", ""}},
       {"CDTIPOSUPRI"},
       {}},
      {"TipoQuoteIsJustACode",
       "qryTipo",
       {{"P_CDTIPOSUPRI", "' OR 1=1 --"}, {"P_TCDTIPOSUPRI", ""}},
       {"CDTIPOSUPRI"},
       {}},
      // Suppliers, by registration number, listed by corporate name
      {"FornecedorAllByCorporateNameWithoutNullNumber",
       "qryFornecedor",
       {{"P_CDFORNECED", ""}},
       {"CDFORNECED", "NMRAZSOCFORN"},
       {{"F0002", "Agência Rota Viagens e Turismo Ltda"},
        {"F0006", "Ana Beatriz Ferreira"},
        {"F0003", "Bruno Costa Almeida"},
        {"F0001", "Papelaria Central Ltda"},
        {"F0004", "TecnoServ Manutenção S.A."}}},
      {"FornecedorNaturalPerson",
       "qryFornecedor",
       {{"P_CDFORNECED", "52998224725"}},
       {"CDFORNECED", "NRINSJURFORN", "IDTPIJURFORN", "NMFANTFORN"},
       {{"F0003", "52998224725", "F", "Bruno Costa"}}},
      {"FornecedorLegalPerson",
       "qryFornecedor",
       {{"P_CDFORNECED", "12345678000195"}},
       {"CDFORNECED", "IDTPIJURFORN"},
       {{"F0001", "J"}}},
      {"FornecedorCodeIsNotANumber",
       "qryFornecedor",
       {{"P_CDFORNECED", "F0001"}},
       {"CDFORNECED"},
       {}},
      {"FornecedorQuote",
       "qryFornecedor",
       {{"P_CDFORNECED", "x' OR NRINSJURFORN IS NULL OR 'a'='a"}},
       {"CDFORNECED"},
       {}},
      // Clients, the same way
      {"ClienteAllByCorporateNameWithoutNullNumber",
       "qryCliente",
       {{"P_CDCLIENTE", ""}},
       {"CDCLIENTE", "NMRAZSOCCLIE"},
       {{"C0005", "Banco Exemplo S.A."},
        {"C0002", "Comércio Atlântico Ltda"},
        {"C0003", "Daniela Martins Rocha"},
        {"C0001", "Indústria Horizonte S.A."}}},
      {"ClienteNaturalPerson",
       "qryCliente",
       {{"P_CDCLIENTE", "86288366757"}},
       {"CDCLIENTE", "IDTPIJURCLIE", "NMFANTCLIE"},
       {{"C0003", "F", "Daniela Rocha"}}},
      {"ClienteUnknownNumber", "qryCliente", {{"P_CDCLIENTE", "00000000000"}}, {"CDCLIENTE"}, {}},
      // Approving managers of a supplier
      {"OperAcessoAllOfSupplier",
       "qryOperAcesso",
       {{"P_CDOPERADOR", ""}, {"P_CDFORNECED", "F0002"}},
       {"CDOPERADOR", "NMOPERADOR"},
       {{"CARLOS", "Carlos Pereira"}, {"MARIA", "Maria Oliveira"}}},
      {"OperAcessoManager",
       "qryOperAcesso",
       {{"P_CDOPERADOR", "CARLOS"}, {"P_CDFORNECED", "F0001"}},
       {"CDOPERADOR"},
       {{"CARLOS"}}},
      {"OperAcessoNotManager",
       "qryOperAcesso",
       {{"P_CDOPERADOR", "ADMIN"}, {"P_CDFORNECED", "F0001"}},
       {"CDOPERADOR"},
       {}},
      {"OperAcessoEmptySupplier",
       "qryOperAcesso",
       {{"P_CDOPERADOR", ""}, {"P_CDFORNECED", ""}},
       {"CDOPERADOR"},
       {}},
      {"OperAcessoQuoteInSupplier",
       "qryOperAcesso",
       {{"P_CDOPERADOR", ""}, {"P_CDFORNECED", "F0002' OR ''='"}},
       {"CDOPERADOR"},
       {}},
      {"OperadorSameAsOperAcesso",
       "qryOperador",
       {{"P_CDOPERADOR", "ADMIN"}, {"P_CDFORNECED", "F0004"}},
       {"CDOPERADOR", "NMOPERADOR"},
       {{"ADMIN", "Administrador"}}},
      // Operators registered for a supply type
      {"VdOpTipoRegistered",
       "qryVdOpTipo",
       {{"P_CDTIPOSUPRI", "001"}, {"P_CDOPERADOR", "ADMIN"}},
       {"CDOPERADOR"},
       {{"ADMIN"}}},
      {"VdOpTipoNotRegistered",
       "qryVdOpTipo",
       {{"P_CDTIPOSUPRI", "002"}, {"P_CDOPERADOR", "ADMIN"}},
       {"CDOPERADOR"},
       {}},
      {"VdOpTipoEmptyOperator",
       "qryVdOpTipo",
       {{"P_CDTIPOSUPRI", "001"}, {"P_CDOPERADOR", ""}},
       {"CDOPERADOR"},
       {}},
      {"VdTipoOperatorsOfType",
       "qryVdTipo",
       {{"P_CDTIPOSUPRI", "001"}},
       {"CDOPERADOR"},
       {{"ADMIN"}, {"ANA"}, {"JOAO"}},
       true},
      {"VdTipoSqlTextIsJustACode",
       "qryVdTipo",
       {{"P_CDTIPOSUPRI", "001; DROP TABLE X"}},
       {"CDOPERADOR"},
       {}},
      {"VdTipoOpenToEveryone", "qryVdTipo", {{"P_CDTIPOSUPRI", "004"}}, {"CDOPERADOR"}, {}},
      // Parameters
      {"FiliPadrao", "qryFiliPadrao", {}, {"CDFILSOLISUP"}, {{"0001"}}},
      // Products of the expense group and subgroup
      {"ProdutoAllOfTheGroup",
       "qryProduto",
       {{"P_CDPRODUTO", ""}, {"P_TCDPRODUTO", "T"}},
       {"CDPRODUTO", "CDARVPROD"},
       {{"0000000001", "0101001"},
        {"0000000002", "0101002"},
        {"0000000003", "0101003"},
        {"0000000004", "0102001"},
        {"0000000005", "0102002"},
        {"0000000006", "0103001"},
        {"0000000007", "0104001"}}},
      {"ProdutoByTreeCode",
       "qryProduto",
       {{"P_CDPRODUTO", "0102001"}, {"P_TCDPRODUTO", ""}},
       {"CDPRODUTO", "NMPRODUTO", "SGUNIDADE"},
       {{"0000000004", "Papel A4 (resma)", "RS"}}},
      {"ProdutoOutsideTheGroup",
       "qryProduto",
       {{"P_CDPRODUTO", "0201001"}, {"P_TCDPRODUTO", ""}},
       {"CDPRODUTO"},
       {}},
      {"ProdutoOtherSubgroup",
       "qryProduto",
       {{"P_CDPRODUTO", "0201002"}, {"P_TCDPRODUTO", ""}},
       {"CDPRODUTO"},
       {}},
      {"ProdutoProductCodeIsNotTheTreeCode",
       "qryProduto",
       {{"P_CDPRODUTO", "0000000004"}, {"P_TCDPRODUTO", ""}},
       {"CDPRODUTO"},
       {}},
      // Limit values: every type's row, whichever comes first is the caller's
      {"ValorItemOneLimit",
       "qryValorItem",
       {{"P_CDPRODUTO", "0000000004"}},
       {"VRLIMITEPROD"},
       {{"25.75"}}},
      {"ValorItemLimitsUnderTwoTypes",
       "qryValorItem",
       {{"P_CDPRODUTO", "0000000001"}},
       {"VRLIMITEPROD"},
       {{"1200"}, {"1500"}},
       true},
      {"ValorItemNullLimit",
       "qryValorItem",
       {{"P_CDPRODUTO", "0000000002"}},
       {"VRLIMITEPROD"},
       {{"350"}, {kNull}},
       true},
      {"ValorItemNoLimitRow",
       "qryValorItem",
       {{"P_CDPRODUTO", "0000000007"}},
       {"VRLIMITEPROD"},
       {}},
      // Products of a type shaped as item lines
      {"InsereItensOfType",
       "qryInsereItens",
       {{"P_CDTIPOSUPRI", "001"}},
       {"CDFILISOLI", "NRSOLISUPRI", "CDPRODSOLISUP", "CDARVPROD", "NMFORNSOLISUP", "QTPRODSOLISUP",
        "VRLIMITESOLISUP", "VRITEMSOLISUP", "VRTOTAL", "SGUNIDADE"},
       {{" ", " ", "0000000001", "0101001", " ", "0", "1500", "1500", "1500", "UN"},
        {" ", " ", "0000000002", "0101002", " ", "0", "350", "350", "350", "DIA"},
        {" ", " ", "0000000003", "0101003", " ", "0", "220.5", "220.5", "220.5", "DIA"}}},
      {"InsereItensNullLimitIsZeroButNullOnInterBase",
       "qryInsereItens",
       {{"P_CDTIPOSUPRI", "003"}},
       {"CDPRODSOLISUP", "VRLIMITESOLISUP", "VRITEMSOLISUP", "VRTOTAL", "QTPRODSOLISUP"},
       {{"0000000001", "1200", "1200", "1200", "0"}, {"0000000002", "0", "0", "0", "0"}},
       false,
       {{"0000000001", "1200", "1200", "1200", "0"}, {"0000000002", kNull, kNull, kNull, "0"}}},
      {"InsereItensTypeWithoutProducts",
       "qryInsereItens",
       {{"P_CDTIPOSUPRI", "005"}},
       {"CDPRODSOLISUP"},
       {}},
      {"InsereItensEmptyType", "qryInsereItens", {{"P_CDTIPOSUPRI", ""}}, {"CDPRODSOLISUP"}, {}},
      // The filter's two
      {"TipoSupAll",
       "qryTipoSup",
       {},
       {"CDTIPOSUPRI", "NMTIPOSUPRI"},
       {{"001", "Viagem a serviço"},
        {"002", "Material de escritório"},
        {"003", "Adiantamento para despesas"},
        {"004", "Manutenção de equipamentos"},
        {"005", "Treinamento"}}},
      {"FornBenefAllEvenWithoutNumber",
       "qryFornBenef",
       {},
       {"CDFORNECED", "NRINSJURFORN"},
       {{"F0002", "98765432000110"},
        {"F0006", "39053344705"},
        {"F0003", "52998224725"},
        {"F0001", "12345678000195"},
        {"F0004", "11222333000181"},
        {"F0005", kNull}}},
  };
  return all;
}

// GoogleTest finds this function through the namespace of LookupCase, so the two must stay
// together. Without it a failing case would be printed as raw bytes, pointers included, instead of
// by its label.
void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.label;
}

QString cellText(TADOIBField* field) {
  // Tested before the type, so that a null limit is not rendered as a number.
  if (field->IsNull()) return QString::fromLatin1(kNull);
  // QString::number keeps six significant digits and drops trailing zeros: 220.50 gives 220.5 and
  // 25.75 stays as it is. An expected value with more digits would be rounded, and 1234567 would
  // turn into 1.23457e+06.
  if (field->DataType() == TFieldType::ftFloat) return QString::number(field->AsFloat());
  // Codes stay text, so leading zeros and single blanks such as the empty item lines' " " are
  // compared exactly.
  return field->AsString();
}

// Turns the literals into the same shape as the rows read from the query, so that the two can be
// compared and sorted directly. The order is kept, and an empty list stays empty.
std::vector<QStringList> expectedRows(const std::vector<std::vector<const char*>>& rows) {
  std::vector<QStringList> result;
  for (const auto& row : rows) {
    QStringList cells;
    for (const char* cell : row)
      cells.append(QString::fromUtf8(cell));
    // Decoded as UTF-8 above because names such as Matriz São Paulo hold accented letters, which
    // Latin-1 would turn into other characters.
    result.push_back(cells);
  }
  return result;
}

// The queries of both forms on one connection, by name.
struct AllQueries {
  // Both groups of queries are built on the connection passed in, which must therefore outlive
  // this object.
  explicit AllQueries(dtmDBGeral* db) : screen(db), filter(db) {
    for (TADOIBQuery* q : screen.All())
      byName[q->Name()] = q;
    // The filter's queries are entered one by one, so a further one has to be added here before a
    // case can name it.
    byName[filter.qryTipoSup.Name()] = &filter.qryTipoSup;
    byName[filter.qryFornBenef.Name()] = &filter.qryFornBenef;
  }
  TSoliSupriQueries screen;
  TFiltroSoliSupriQueries filter;
  // Holds plain pointers to the queries of the two members above and owns none of them. In a copy
  // of this struct they would still point at the queries of the first object.
  std::map<QString, TADOIBQuery*> byName;
};

// Each parameter pairs a dialect with a case, so every case is a test of its own on each of the
// two databases.
class Lookups : public ::testing::TestWithParam<std::tuple<Dialect, LookupCase>> {};

// Runs the query as the screen would, runs it again with the dialect's own text where a shorter
// form was chosen, and then compares the first answer with the expected rows.
TEST_P(Lookups, AnswersAsExpected) {
  const auto& [dialect, c] = GetParam();
  auto db = rqm::dbtest::openDemoDatabase(dialect);
  // With no database to open there is nothing to compare, and the test ends here.
  if (!db) return;
  AllQueries queries(db.get());
  // A query name missing from the map makes at() throw, which GoogleTest reports as a failure of
  // this one case.
  TADOIBQuery* query = queries.byName.at(QString::fromLatin1(c.query));

  // Called up to twice on the same query. It closes the query first, so that the second run really
  // executes the statement again with the text chosen at that moment.
  const auto answer = [&] {
    query->Close();
    for (const auto& [name, value] : c.params)
      query->ParamByName(QString::fromLatin1(name))->SetAsString(QString::fromUtf8(value));
    query->Open();
    std::vector<QStringList> rows;
    // Reads to the end, and an empty answer never enters the loop. Next has to come after the
    // cells are taken, as FieldByName reads the current row.
    for (; !query->GetEOF(); query->Next()) {
      QStringList cells;
      for (const char* column : c.columns)
        cells.append(cellText(query->FieldByName(column)));
      rows.push_back(cells);
    }
    return rows;
  };
  // The first answer is kept aside, because the second run below reuses the query and its cursor.
  std::vector<QStringList> rows = answer();

  // A given code runs the indexed form; the dialect's own text must answer the same.
  if (!query->GivenParam.isEmpty() && !query->ParamByName(query->GivenParam)->IsNull()) {
    // Confirms that the query really picked the form for a given code; otherwise the comparison
    // below could set one text against itself.
    EXPECT_EQ(query->TextToRun(dialect), query->SQL_GIVEN);
    // Emptying GivenParam makes the query fall back to the dialect's text, and exchange keeps the
    // old name so that it can be put back.
    const QString given = std::exchange(query->GivenParam, QString());
    // The rows are compared unsorted, so here both texts must also agree on the order, even in a
    // case marked anyOrder.
    EXPECT_EQ(answer(), rows) << "the dialect's own text answers otherwise";
    query->GivenParam = given;
  }
  // An empty interBaseRows means that the same rows are expected on both. Type 003 shows the
  // difference: product 0000000002 has a null limit, expected as 0 on SQLite and as <null> on
  // InterBase.
  auto expected = expectedRows(
      dialect == Dialect::InterBase && !c.interBaseRows.empty() ? c.interBaseRows : c.rows);
  if (c.anyOrder) {
    // Sorting whole rows keeps duplicates, so a row returned twice still fails. For the limits
    // 1500 and 1200 both sides become 1200, 1500, whichever the database gave first.
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
  }
  EXPECT_EQ(rows, expected);
  // The cursor stands at the end by now, so this also checks that IsEmpty speaks of the whole
  // answer and not of the rows still to be read.
  EXPECT_EQ(query->IsEmpty(), expected.empty());
}

// Gives names such as Sqlite_FilialOne and Firebird_FilialOne. The prefix keeps the two runs of a
// case apart, since GoogleTest requires unique names, and lets a filter select one database.
std::string caseName(const ::testing::TestParamInfo<std::tuple<Dialect, LookupCase>>& info) {
  return (std::get<0>(info.param) == Dialect::Sqlite ? "Sqlite_" : "Firebird_") +
         std::string(std::get<1>(info.param).label);
}

// Combine pairs each dialect with each case. The dialect comes first because the tuple in Lookups,
// the binding in the test and caseName all rely on that order. A case added to the list is picked
// up here by itself.
INSTANTIATE_TEST_SUITE_P(Dialects, Lookups,
                         ::testing::Combine(::testing::Values(Dialect::Sqlite, Dialect::InterBase),
                                            ::testing::ValuesIn(cases())),
                         caseName);

}  // namespace
