// The lookup button's flow: before-search, empty rows, pick and after-search.
#include "host/data/Exceptions.h"
#include "host/forms/DBCtrls.h"
#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TForm.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Follows a lookup button from click to filled-in code. OnBeforePesq may prepare the data or stop
// the search, then the visible fields are offered as rows, a pick moves the data set to that row,
// and OnAfterPesq copies the code from it. The two handlers write to log, so its content tells how
// far a click got. Tests that need rows fill them before clicking.
class BtnPesquisaTest : public rqm::test::ScriptedUiTest {
 protected:
  BtnPesquisaTest() : form("frm") {
    qryFilial = form.CreateDataSet("qryFilial");
    qryFilial->AddField("CDFILIAL", TFieldType::ftString, 4, "Código");
    qryFilial->AddField("NMFILIAL", TFieldType::ftString, 40, "Filial");
    qryFilial->AddField("INTERNO", TFieldType::ftString, 1);
    // Keeps the column in the data set but out of the search, so three fields give two columns.
    qryFilial->FieldByName("INTERNO")->Visible = false;
    dtsFilial = form.CreateDataSource("dtsFilial", qryFilial);
    code = form.Create<TEdit>("dbeCdFiliSolicitada");
    button = form.Create<TBtnPesquisa>("BtnPesqFilSolicitada");
    button->Associate = code;
    button->Title = "Filial";
    button->DataSource = dtsFilial;
    button->EmptyError = "Não há filial cadastrada.";
    button->OnBeforePesq = [this](TObject*, bool&) {
      log << "before";
      // A test that filled no rows leaves the set closed. Opening it here gives the button an open
      // but empty set.
      if (!qryFilial->Active()) qryFilial->CreateDataSet();
    };
    button->OnAfterPesq = [this](TObject*) {
      log << "after";
      // No row number is passed in: the handler relies on the data set already standing on the
      // picked row.
      code->SetText(qryFilial->FieldByName("CDFILIAL")->AsString());
    };
  }

  TForm form;
  TClientDataSet* qryFilial;
  TDataSource* dtsFilial;
  TEdit* code;
  TBtnPesquisa* button;
  QStringList log;
};

TEST_F(BtnPesquisaTest, HasTheSearchHint) {
  EXPECT_EQ(button->Hint(), "Pesquisar");
}

TEST_F(BtnPesquisaTest, APickMovesTheRowsAndRunsTheAfterSearch) {
  rqm::test::fillRows(*qryFilial, {{"0001", "Matriz", "x"}, {"0002", "Filial Sul", "y"}});
  // The pick counts from 0, so 1 means the second row, "0002".
  ui.pickRow("Filial", 1);
  ASSERT_TRUE(button->UserClick());
  EXPECT_EQ(log, (QStringList{"before", "after"}));
  EXPECT_EQ(code->Text(), "0002");
  const rqm::SearchRequest& shown = ui.lastSearch();
  ASSERT_EQ(shown.columns.size(), 2);  // hidden fields are not offered
  // The title comes from the field's label, not from its name NMFILIAL.
  EXPECT_EQ(shown.columns[1].title, "Filial");
  EXPECT_EQ(shown.rows[1], (QStringList{"0002", "Filial Sul"}));
  // The row the data set stood on when the search opened, before the pick moved it.
  EXPECT_EQ(shown.currentRow, 0);
}

TEST_F(BtnPesquisaTest, NoPickRunsNoAfterSearch) {
  rqm::test::fillRows(*qryFilial, {{"0001", "Matriz", "x"}});
  ui.pickNothing("Filial");
  // Leaving without a pick is an ordinary end of the click, so it still returns true.
  ASSERT_TRUE(button->UserClick());
  EXPECT_EQ(log, QStringList{"before"});
}

TEST_F(BtnPesquisaTest, EmptyRowsShowTheEmptyErrorInsteadOfTheSearch) {
  ui.expectInformation("Não há filial cadastrada.");
  // The notice takes the place of the search, and the click counts as completed.
  ASSERT_TRUE(button->UserClick());
  EXPECT_EQ(log, QStringList{"before"});
}

TEST_F(BtnPesquisaTest, TheBeforeSearchCanStopItByItsFlagOrByAborting) {
  rqm::test::fillRows(*qryFilial, {{"0001", "Matriz", "x"}});
  // Replaces the logging handler, so log stays empty in this test. Clearing the flag stops quietly
  // with true, while the abort below shows an error and gives false.
  button->OnBeforePesq = [](TObject*, bool& go) { go = false; };
  ASSERT_TRUE(button->UserClick());
  button->OnBeforePesq = [](TObject*, bool&) {
    rqm::showErrorAndAbort("Solicitação está Liberada.");
  };
  ui.expectError("Solicitação está Liberada.");
  EXPECT_FALSE(button->UserClick());
  EXPECT_TRUE(log.isEmpty());
  EXPECT_TRUE(ui.shownTexts(rqm::ScriptedUserInterface::Kind::Search).isEmpty());
}

TEST_F(BtnPesquisaTest, WithoutADataSourceOnlyOnClickRuns) {
  int clicks = 0;
  // Without a data source there is nothing to search, so the fixture's before and after handlers
  // are passed over too.
  button->DataSource = nullptr;
  button->OnClick = [&](TObject*) { ++clicks; };
  ASSERT_TRUE(button->UserClick());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(BtnPesquisaTest, ADisabledButtonDoesNothing) {
  button->SetEnabled(false);
  EXPECT_FALSE(button->UserClick());
  EXPECT_TRUE(log.isEmpty());
}

}  // namespace
