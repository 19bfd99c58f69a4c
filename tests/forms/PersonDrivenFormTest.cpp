// A small maintenance form built from the controls and driven only as a person would.
#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TfrmPadrao.h"
#include "host/services/Consiste.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

class frmPedido : public TfrmPadrao {
 public:
  frmPedido() : TfrmPadrao("frmPedido") {
    lblCodTela->SetCaption("TST00001");
    cdsPedido = CreateDataSet("cdsPedido");
    cdsPedido->AddField("CDFILIAL", TFieldType::ftString, 4, "Filial");
    cdsPedido->AddField("NMFILIAL", TFieldType::ftString, 40, "Nome");
    cdsPedido->AddField("DSOBS", TFieldType::ftString, 50, "Observação");
    cdsPedido->CreateDataSet();
    dtsPadrao->SetDataSet(cdsPedido);

    qryFilial = CreateDataSet("qryFilial");
    qryFilial->AddField("CDFILIAL", TFieldType::ftString, 4, "Código");
    qryFilial->AddField("NMFILIAL", TFieldType::ftString, 40, "Filial");
    rqm::test::fillRows(*qryFilial, {{"0001", "Matriz"}, {"0002", "Filial Sul"}});
    dtsFilial = CreateDataSource("dtsFilial", qryFilial);

    auto* page = static_cast<TWinControl*>(tshFormulario);
    dbeCdFilial = Create<TDBEdit>("dbeCdFilial", page);
    dbeCdFilial->SetDataSource(dtsPadrao);
    dbeCdFilial->SetDataField("CDFILIAL");
    dbeCdFilial->SetColor(clInfoBk);
    dbeCdFilial->SetCell(0, 1);
    BtnPesqFilial = Create<TBtnPesquisa>("BtnPesqFilial", page);
    BtnPesqFilial->Associate = dbeCdFilial;
    BtnPesqFilial->Title = "Filial";
    BtnPesqFilial->DataSource = dtsFilial;
    BtnPesqFilial->EmptyError = "Não há filial cadastrada.";
    BtnPesqFilial->SetCell(0, 2);
    dbeNmFilial = Create<TDBEdit>("dbeNmFilial", page);
    dbeNmFilial->SetDataSource(dtsPadrao);
    dbeNmFilial->SetDataField("NMFILIAL");
    dbeNmFilial->SetEnabled(false);
    dbeNmFilial->SetColor(clBtnFace);
    dbeNmFilial->SetCell(0, 3);
    mmoObs = Create<TDBMemo>("mmoObs", page);
    mmoObs->SetDataSource(dtsPadrao);
    mmoObs->SetDataField("DSOBS");
    mmoObs->SetCell(1, 0, 1, 4);

    dbeCdFilial->OnKeyPress = [](TObject*, QChar& key) {
      if (!(key.isDigit() || key == QChar(8) || key == QChar(9) || key == QChar(13)))
        key = QChar(0);
    };
    dbeCdFilial->OnChange = [this](TObject*) {
      const TDataSetState s = cdsPedido->State();
      if (s == TDataSetState::dsEdit || s == TDataSetState::dsInsert)
        cdsPedido->FieldByName("NMFILIAL")->Clear();
    };
    dbeCdFilial->OnExit = [this](TObject*) { Vd_Filial(); };
    BtnPesqFilial->OnAfterPesq = [this](TObject*) {
      dbeCdFilial->SetText(qryFilial->FieldByName("CDFILIAL")->AsString());
    };
  }

  void Vd_Filial() {
    TField* code = cdsPedido->FieldByName("CDFILIAL");
    if (code->AsString().isEmpty()) return;
    code->SetAsString(Consiste::Ajusta(code->AsString(), 4));
    if (!qryFilial->Locate({"CDFILIAL"}, {code->AsString()}, false))
      Consiste::MensErro("Filial não cadastrada.", true);
    cdsPedido->FieldByName("NMFILIAL")->SetAsString(qryFilial->FieldByName("NMFILIAL")->AsString());
  }

  TClientDataSet* cdsPedido;
  TClientDataSet* qryFilial;
  TDataSource* dtsFilial;
  TDBEdit* dbeCdFilial;
  TBtnPesquisa* BtnPesqFilial;
  TDBEdit* dbeNmFilial;
  TDBMemo* mmoObs;
};

class PersonDrivenFormTest : public rqm::test::ScriptedUiTest {
 protected:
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

  ui.pickRow("Filial", [](const rqm::SearchRequest& request) -> std::optional<int> {
    for (int i = 0; i < request.rows.size(); ++i)
      if (request.rows[i][1] == "Filial Sul") return i;
    return std::nullopt;
  });
  ASSERT_TRUE(form->BtnPesqFilial->UserClick());
  EXPECT_EQ(form->dbeCdFilial->Text(), "0002");
  EXPECT_EQ(form->FocusedControl(), form->dbeCdFilial);
  ASSERT_TRUE(form->mmoObs->UserFocus());
  EXPECT_EQ(form->dbeNmFilial->Text(), "Filial Sul");
  ASSERT_TRUE(form->UserShortCut("Ctrl+G"));
  EXPECT_EQ(form->cdsPedido->FieldByName("CDFILIAL")->AsString(), "0002");
}

TEST_F(PersonDrivenFormTest, CancelAndDeleteGoThroughTheCommands) {
  ASSERT_TRUE(form->sbtIncluir->UserClick());
  ASSERT_TRUE(form->dbeCdFilial->UserType("2"));
  ASSERT_TRUE(form->mmoObs->UserFocus());
  ASSERT_TRUE(form->sbtConfirmar->UserClick());
  ASSERT_TRUE(form->sbtAlterar->UserClick());
  ASSERT_TRUE(form->mmoObs->UserType(" mudou"));
  ASSERT_TRUE(form->sbtCancelar->UserClick());
  EXPECT_EQ(form->mmoObs->Text(), "");
  EXPECT_FALSE(form->dbeNmFilial->UserFocus());  // disabled: a person cannot get there
  ui.answerYes("Confirma a exclusão do registro?");
  ASSERT_TRUE(form->sbtExcluir->UserClick());
  EXPECT_TRUE(form->cdsPedido->IsEmpty());
  EXPECT_TRUE(form->sbtExcluir->UserClick());  // nothing left: no question, nothing deleted
}

}  // namespace
