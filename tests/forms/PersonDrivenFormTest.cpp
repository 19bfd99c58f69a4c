// A small maintenance form built from the controls and driven only as a person would.
#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TfrmPadrao.h"
#include "host/services/Consiste.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Builds a small order form with a branch code, a search button, a branch name and a memo, then
// works it through clicks, keys and focus changes. Typing a code clears the name; leaving the edit
// pads the code, looks it up and copies the name back, or refuses the exit. The search button
// writes its chosen code into the same edit, so a picked value goes through the same check as a
// typed one. The tests follow this path through insert, confirm, cancel and delete.
class frmPedido : public TfrmPadrao {
 public:
  frmPedido() : TfrmPadrao("frmPedido") {
    using namespace rqm::layout;
    using enum TFieldType;
    lblCodTela->SetCaption("TST00001");
    cdsPedido = CreateDataSet("cdsPedido");
    rqm::declareFields(*cdsPedido, {{&cdsPedidoCDFILIAL, "CDFILIAL", ftString, 4, "Filial"},
                                    {&cdsPedidoNMFILIAL, "NMFILIAL", ftString, 40, "Nome"},
                                    {nullptr, "DSOBS", ftString, 50, "Observação"}});
    cdsPedido->CreateDataSet();
    dtsPadrao->SetDataSet(cdsPedido);

    // The lookup set has its own data source, so moving through branches leaves the edited record
    // where it is.
    qryFilial = CreateDataSet("qryFilial");
    rqm::declareFields(*qryFilial, {{&qryFilialCDFILIAL, "CDFILIAL", ftString, 4, "Código"},
                                    {&qryFilialNMFILIAL, "NMFILIAL", ftString, 40, "Filial"}});
    rqm::test::fillRows(*qryFilial, {{"0001", "Matriz"}, {"0002", "Filial Sul"}});
    dtsFilial = CreateDataSource("dtsFilial", qryFilial);

    // The code edit is declared ahead of the other entry controls, and the first test expects it
    // to have the focus when the form is shown.
    Declare(dbeCdFilial, "dbeCdFilial", tshFormulario, At{0, 1}, Field{dtsPadrao, "CDFILIAL"},
            Color{clInfoBk});
    Declare(BtnPesqFilial, "BtnPesqFilial", tshFormulario, At{0, 2}, Source{dtsFilial});
    Declare(dbeNmFilial, "dbeNmFilial", tshFormulario, At{0, 3}, Field{dtsPadrao, "NMFILIAL"},
            Color{clBtnFace}, Disabled);
    Declare(mmoObs, "mmoObs", tshFormulario, At{1, 0, 1, 4}, Field{dtsPadrao, "DSOBS"});
    // The associated edit is the control that has the focus after a search.
    BtnPesqFilial->Associate = dbeCdFilial;
    BtnPesqFilial->Title = "Filial";
    BtnPesqFilial->EmptyError = "Não há filial cadastrada.";

    Bind(dbeCdFilial->OnKeyPress, &frmPedido::dbeCdFilialKeyPress);
    Bind(dbeCdFilial->OnChange, &frmPedido::dbeCdFilialChange);
    Bind(dbeCdFilial->OnExit, &frmPedido::dbeCdFilialExit);
    Bind(BtnPesqFilial->OnAfterPesq, &frmPedido::BtnPesqFilialAfterPesq);
  }

  void dbeCdFilialKeyPress(TObject*, QChar& key) {
    if (!(key.isDigit() || key == rqm::keys::Backspace || key == rqm::keys::Tab ||
          key == rqm::keys::Enter))
      key = rqm::keys::None;
  }
  // A new code makes the old name wrong, so it is cleared at once. The state check limits this to
  // a record being edited or inserted, since the text can also change while the form is just
  // showing data.
  void dbeCdFilialChange(TObject*) {
    const TDataSetState s = cdsPedido->State();
    if (s == TDataSetState::dsEdit || s == TDataSetState::dsInsert) cdsPedidoNMFILIAL->Clear();
  }
  void dbeCdFilialExit(TObject*) { Vd_Filial(); }
  // Setting the text raises the edit's change event, which clears the name. The name is filled in
  // again when the edit is left.
  void BtnPesqFilialAfterPesq(TObject*) { dbeCdFilial->SetText(qryFilialCDFILIAL->AsString()); }

  void Vd_Filial() {
    // A blank code may be left without a lookup, which keeps an empty form free to move around in.
    if (cdsPedidoCDFILIAL->AsString().isEmpty()) return;
    // Pads the code to four places, so "1" becomes "0001" and matches the stored form. The write
    // comes before the lookup, which is why a rejected "9" is still shown as "0009".
    cdsPedidoCDFILIAL->SetAsString(Consiste::Ajusta(cdsPedidoCDFILIAL->AsString(), 4));
    // Locate also moves qryFilial to the row it finds, and the name is read from there. MensErro
    // has to leave by an exception; if it returned, the name of an unrelated branch would be
    // copied.
    if (!qryFilial->Locate({"CDFILIAL"}, {cdsPedidoCDFILIAL->AsString()}, false))
      Consiste::MensErro("Filial não cadastrada.", true);
    // The name comes last because padding the code can change the edit's text and so clear the
    // name again.
    cdsPedidoNMFILIAL->SetAsString(qryFilialNMFILIAL->AsString());
  }

  TClientDataSet* cdsPedido;
  TField* cdsPedidoCDFILIAL;
  TField* cdsPedidoNMFILIAL;
  TClientDataSet* qryFilial;
  TField* qryFilialCDFILIAL;
  TField* qryFilialNMFILIAL;
  TDataSource* dtsFilial;
  TDBEdit* dbeCdFilial;
  TBtnPesquisa* BtnPesqFilial;
  TDBEdit* dbeNmFilial;
  TDBMemo* mmoObs;
};

class PersonDrivenFormTest : public rqm::test::ScriptedUiTest {
 protected:
  // Showing the form activates it and sets the focus, so the tests can start acting at once.
  PersonDrivenFormTest() : form(rqm::createForm<frmPedido>()) { form->Show(); }
  std::unique_ptr<frmPedido> form;
};

TEST_F(PersonDrivenFormTest, ShowingFocusesTheFirstEntryControlOfTheActivePage) {
  EXPECT_EQ(form->FocusedControl(), form->dbeCdFilial);
  EXPECT_TRUE(form->Active());
}

TEST_F(PersonDrivenFormTest, APersonInsertsARecordTypingAShortCode) {
  ASSERT_TRUE(form->sbtIncluir->UserClick());
  ASSERT_TRUE(form->dbeCdFilial->UserType("1x"));
  // Typing into the memo moves the focus there, and that runs the exit check of the code edit. The
  // x was dropped by the key filter, so the check sees "1" and yields "0001" and "Matriz".
  ASSERT_TRUE(form->mmoObs->UserType("Urgente"));
  EXPECT_EQ(form->dbeCdFilial->Text(), "0001");
  EXPECT_EQ(form->dbeNmFilial->Text(), "Matriz");
  ASSERT_TRUE(form->sbtConfirmar->UserClick());
  EXPECT_EQ(form->cdsPedido->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(form->cdsPedido->RecordCount(), 1);
  EXPECT_EQ(form->cdsPedido->FieldByName("DSOBS")->AsString(), "Urgente");
  EXPECT_EQ(form->cdsPedido->FieldByName("NMFILIAL")->AsString(), "Matriz");
}

TEST_F(PersonDrivenFormTest, AnUnknownCodeKeepsTheFocusUntilTheSearchFillsIt) {
  ASSERT_TRUE(form->sbtIncluir->UserClick());
  ASSERT_TRUE(form->dbeCdFilial->UserType("9"));
  ui.expectError("Filial não cadastrada.");
  EXPECT_FALSE(form->mmoObs->UserFocus());
  EXPECT_EQ(form->FocusedControl(), form->dbeCdFilial);
  EXPECT_EQ(form->dbeCdFilial->Text(), "0009");  // the normalised code stays

  // The callback plays the person in the search window: it returns the index of the row whose
  // second column matches, or nullopt for no choice.
  ui.pickRow("Filial", [](const rqm::SearchRequest& request) -> std::optional<int> {
    for (int i = 0; i < request.rows.size(); ++i)
      if (request.rows[i][1] == "Filial Sul") return i;
    return std::nullopt;
  });
  // The click does not count as leaving the edit: "0009" is still unknown here, yet no second
  // error is queued.
  ASSERT_TRUE(form->BtnPesqFilial->UserClick());
  EXPECT_EQ(form->dbeCdFilial->Text(), "0002");
  EXPECT_EQ(form->FocusedControl(), form->dbeCdFilial);
  // Now the edit is really left, so the picked "0002" is looked up and the name appears.
  ASSERT_TRUE(form->mmoObs->UserFocus());
  EXPECT_EQ(form->dbeNmFilial->Text(), "Filial Sul");
  ASSERT_TRUE(form->UserShortCut("Ctrl+G"));
  EXPECT_EQ(form->cdsPedido->FieldByName("CDFILIAL")->AsString(), "0002");
}

TEST_F(PersonDrivenFormTest, CancelAndDeleteGoThroughTheCommands) {
  ASSERT_TRUE(form->sbtIncluir->UserClick());
  ASSERT_TRUE(form->dbeCdFilial->UserType("2"));
  // Moving to the memo completes the code "2" to "0002" before the record is confirmed.
  ASSERT_TRUE(form->mmoObs->UserFocus());
  ASSERT_TRUE(form->sbtConfirmar->UserClick());
  ASSERT_TRUE(form->sbtAlterar->UserClick());
  ASSERT_TRUE(form->mmoObs->UserType(" mudou"));
  // Cancel restores the confirmed record, whose memo was empty, so the typed " mudou" disappears.
  ASSERT_TRUE(form->sbtCancelar->UserClick());
  EXPECT_EQ(form->mmoObs->Text(), "");
  EXPECT_FALSE(form->dbeNmFilial->UserFocus());  // disabled: a person cannot get there
  // One answer is queued for two delete clicks, so a question on the second click would find no
  // answer.
  ui.answerYes("Confirma a exclusão do registro?");
  ASSERT_TRUE(form->sbtExcluir->UserClick());
  EXPECT_TRUE(form->cdsPedido->IsEmpty());
  EXPECT_TRUE(form->sbtExcluir->UserClick());  // nothing left: no question, nothing deleted
}

}  // namespace
