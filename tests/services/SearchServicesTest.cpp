// Pesquisa::Pesquisar, Pesqlista::PesquisaLista and the list text.
#include "host/data/KeyList.h"
#include "host/forms/TForm.h"
#include "host/services/Pesqlista.h"
#include "host/services/Pesquisa.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Runs the two search services over a small record set and checks the key-list text they exchange
// with callers. Pesquisar offers the rows and moves the record set to the picked one;
// PesquisaLista offers keys and writes the chosen ones into the caller's string. The scripted
// interface plays the user and keeps the last request, so what was offered can be checked too. The
// closing tests cover formatting and parsing of the list text directly.
class SearchServicesTest : public rqm::test::ScriptedUiTest {
 protected:
  SearchServicesTest() : form("frm") {
    qry = form.CreateDataSet("qryTipoSup");
    qry->AddField("CDTIPOSUPRI", TFieldType::ftString, 3, "Código");
    qry->AddField("NMTIPOSUPRI", TFieldType::ftString, 50, "Tipo de Suprimento");
    dts = form.CreateDataSource("dtsTipoSup", qry);
  }
  void fill() {
    // The key O'K holds a quote so that the list text has something to escape.
    rqm::test::fillRows(*qry, {{"001", "Material"}, {"002", "Viagem"}, {"O'K", "Aspas"}});
  }
  TForm form;
  TClientDataSet* qry;
  TDataSource* dts;
};

TEST_F(SearchServicesTest, PesquisarLeavesTheRecordSetOnThePickedRow) {
  fill();
  // Position 2 counts from zero and therefore means the third row, O'K.
  ui.pickRow("Produto", 2);
  // The text before the bar is the dialog's title; the text after it is the notice given when
  // there are no rows.
  EXPECT_TRUE(Pesquisa::Pesquisar(dts, "Produto|Não há produto cadastrado.", false, true));
  EXPECT_EQ(qry->FieldByName("CDTIPOSUPRI")->AsString(), "O'K");
  EXPECT_EQ(ui.lastSearch().columns.size(), 2);
  EXPECT_EQ(ui.lastSearch().rows.size(), 3);
}

TEST_F(SearchServicesTest, PesquisarWithoutAPickOrWithoutRows) {
  fill();
  ui.pickNothing("Produto");
  EXPECT_FALSE(Pesquisa::Pesquisar(dts, "Produto|Vazio", false, true));
  // Declining leaves the record set on its first row, where it stood before.
  EXPECT_EQ(qry->RecNo(), 1);
  qry->EmptyDataSet();
  ui.expectInformation("Não há produto cadastrado para o agrupamento parametrizado.");
  EXPECT_FALSE(Pesquisa::Pesquisar(
      dts, "Produto|Não há produto cadastrado para o agrupamento parametrizado.", false, true));
  qry->Close();
  // A closed record set also returns false. With the last argument false no notice appears; one
  // would fail the test, as none is scripted.
  EXPECT_FALSE(Pesquisa::Pesquisar(dts, "Produto|Vazio", false, false));  // no notice asked for
}

TEST_F(SearchServicesTest, PesquisaListaWritesTheChosenKeysAsAListText) {
  fill();
  // The string works in both directions: its keys arrive in the dialog already selected, and the
  // choice then replaces it.
  QString list = "'002'";
  ui.pickKeys("Tipo de Suprimentos", {"O'K", "001"});
  EXPECT_TRUE(Pesqlista::PesquisaLista(
      dts, "CDTIPOSUPRI", "Tipo de Suprimentos|Não há dados cadastrados", false, list));
  EXPECT_EQ(ui.lastListPick().selectedKeys, QStringList{"002"});
  EXPECT_EQ(ui.lastListPick().keys, (QStringList{"001", "002", "O'K"}));
  // The keys are written in the order chosen, not in row order, and the quote inside O'K is
  // doubled.
  EXPECT_EQ(list, "'O''K','001'");
}

// False means the string was left alone, whether the user cancelled or there was nothing to offer.
TEST_F(SearchServicesTest, PesquisaListaCancelledOrEmptyKeepsTheList) {
  fill();
  QString list = "'001'";
  ui.cancelListPick("Tipo");
  EXPECT_FALSE(Pesqlista::PesquisaLista(dts, "CDTIPOSUPRI", "Tipo|Nada", false, list));
  EXPECT_EQ(list, "'001'");
  qry->EmptyDataSet();
  ui.expectInformation("Não há dados cadastrados");
  EXPECT_FALSE(
      Pesqlista::PesquisaLista(dts, "CDTIPOSUPRI", "Tipo|Não há dados cadastrados", false, list));
  EXPECT_EQ(list, "'001'");
}

// Accepting with nothing chosen is not a cancel: it returns true and clears the previous keys.
TEST_F(SearchServicesTest, PesquisaListaWithNothingChosenEmptiesTheList) {
  fill();
  QString list = "'001'";
  ui.pickKeys("Tipo", {});
  EXPECT_TRUE(Pesqlista::PesquisaLista(dts, "CDTIPOSUPRI", "Tipo|Nada", false, list));
  EXPECT_EQ(list, "");
}

struct ListCase {
  const char* name;
  QStringList keys;
  QString text;
};
void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

class KeyListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(KeyListTest, FormatsAndParsesBack) {
  EXPECT_EQ(rqm::formatKeyList(GetParam().keys), GetParam().text);
  EXPECT_EQ(rqm::parseKeyList(GetParam().text), GetParam().keys);
}

// No keys give an empty text, while one empty key gives two quotes, so the two stay distinct when
// parsed back. A comma inside quotes belongs to the key, and blanks are kept.
INSTANTIATE_TEST_SUITE_P(
    Lists, KeyListTest,
    ::testing::Values(ListCase{"none", {}, ""}, ListCase{"one", {"001"}, "'001'"},
                      ListCase{"two", {"001", "002"}, "'001','002'"},
                      ListCase{"inner_quote_doubled", {"O'K"}, "'O''K'"},
                      ListCase{"comma_inside_a_key", {"a,b", "c"}, "'a,b','c'"},
                      ListCase{"blank_key_kept", {" 1 "}, "' 1 '"},
                      ListCase{"empty_key", {""}, "''"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyListParseTest, RefusesTextsNotInTheFormat) {
  // A refused text gives no value at all, which differs from the empty list that an empty text
  // gives. In 'a'' the last two quotes read as one doubled quote, so the key is never closed.
  // Anything but a comma after a closing quote is refused, as are a leading and a trailing comma.
  for (const QString& bad : {QString("001"), QString("'001"), QString("'001',"), QString("'a' 'b'"),
                             QString("'a''"), QString("'a');DROP TABLE X;--"), QString(",'a'")})
    EXPECT_FALSE(rqm::parseKeyList(bad).has_value()) << bad.toStdString();
}

}  // namespace
