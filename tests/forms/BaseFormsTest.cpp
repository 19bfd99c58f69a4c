// The base forms: what they hold, their record commands, closing, and saved option sets.
#include <QTemporaryDir>

#include "host/forms/HostContext.h"
#include "host/forms/OptionSetStore.h"
#include "host/forms/TfrmFiltroPadrao.h"
#include "host/forms/TfrmPadrao.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Drives the record form and the filter dialog through small derived forms, using scripted user
// actions in place of a person. A test queues the expected question, choice or error on ui, then
// calls a User method, which passes through the control to the form's handler and returns false
// when the action is refused or aborted. Screen and Entry put an in-memory data set behind
// dtsPadrao, so the effect of a button, menu entry, shortcut or grid key is read back from cds.
// Filter keeps its criteria in plain strings and carries them through named option sets in a
// temporary file.
class Screen : public TfrmPadrao {
 public:
  Screen() : TfrmPadrao("frmTela") {
    cds = CreateDataSet("cdsDados");
    cds->AddField("CODIGO", TFieldType::ftString, 4);
    rqm::test::fillRows(*cds, {{"0001"}, {"0002"}});
    // This link is what the record buttons and the navigator act on, so the tests can judge them
    // by the state of cds alone.
    dtsPadrao->SetDataSet(cds);
  }
  void FormCreate(TObject* Sender) override {
    // The base part runs before the log entry. The constructor does not call FormCreate itself;
    // createForm brings it about.
    TfrmPadrao::FormCreate(Sender);
    log << "FormCreate";
  }
  void sbtVerificarClick(TObject* Sender) override {
    // Logs which control came in as Sender, so that a click on the menu entry can be told from one
    // passed on as the button's.
    log << QString("verificar:") + (Sender == sbtVerificar ? "sbtVerificar" : "?");
  }
  void btnEmailClick(TObject*) override { log << "email"; }
  // Points to the data set obtained from CreateDataSet; Screen never deletes it.
  TClientDataSet* cds;
  QStringList log;
};

class PadraoTest : public rqm::test::ScriptedUiTest {
 protected:
  // Built through createForm and not with a plain new, because the tests expect FormCreate to have
  // run before the first assertion.
  PadraoTest() : screen(rqm::createForm<Screen>()) {}
  std::unique_ptr<Screen> screen;
};

TEST_F(PadraoTest, HoldsTheInheritedPartsByName) {
  for (const char* name : {"lblCodTela",    "panMenu",
                           "sbtAjuda",      "sbtImprimir",
                           "sbtFechar",     "pgcPadrao",
                           "tshFolhaDados", "tshFormulario",
                           "dbgPadrao",     "panNavigator",
                           "dbtNome",       "dbnPadrao",
                           "mnuMenu",       "mnuOperacao",
                           "mnuListagem",   "mnuConfigImpressora",
                           "mnuManutencao", "prdImprimir",
                           "psdConfigurar", "pmnNavegar",
                           "msgPadrao",     "msgMensagensPadroes",
                           "sbtIncluir",    "sbtAlterar",
                           "sbtExcluir",    "sbtConfirmar",
                           "sbtCancelar",   "sbtVerificar",
                           "btnEmail",      "mnuIncluir",
                           "mnuAlterar",    "mnuExcluir",
                           "mnuConfirmar",  "mnuCancelar",
                           "mnuVerificar",  "mnuEmail"})
    EXPECT_NE(screen->FindComponent(name), nullptr) << name;
  EXPECT_EQ(screen->FindDataSource("dtsPadrao"), screen->dtsPadrao);
  EXPECT_EQ(screen->dbgPadrao->Parent(), screen->tshFolhaDados);
  // A new form starts on the form page, although the data sheet comes first in the page order.
  EXPECT_EQ(screen->pgcPadrao->ActivePage(), screen->tshFormulario);
  EXPECT_EQ(screen->mnuManutencao->Count(), 7);
  // IndexOf counts from 0, so 2 is the third entry of the menu.
  EXPECT_EQ(screen->mnuOperacao->IndexOf(screen->mnuListagem), 2);
  // Comparing the whole list also proves that FormCreate ran exactly once.
  EXPECT_EQ(screen->log, QStringList{"FormCreate"});
}

TEST_F(PadraoTest, DeclaresItsLayoutForTheView) {
  EXPECT_EQ(screen->panMenu->Align(), TAlign::alTop);
  EXPECT_EQ(screen->pgcPadrao->Align(), TAlign::alClient);
  EXPECT_EQ(screen->panNavigator->Align(), TAlign::alBottom);
  // Collects the columns met so far. With all controls in row 0, a repeated column would mean two
  // controls in the same cell.
  QList<int> columns;
  for (TControl* c : screen->panMenu->Controls()) {
    EXPECT_EQ(c->Cell().Row, 0) << c->Name().toStdString();
    EXPECT_FALSE(columns.contains(c->Cell().Column)) << c->Name().toStdString();
    columns << c->Cell().Column;
  }
  EXPECT_EQ(screen->pgcPadrao->Pages(),
            (QList<TTabSheet*>{screen->tshFolhaDados, screen->tshFormulario}));
  // The order of this list counts as well: menu panel, pages, navigator.
  EXPECT_EQ(screen->TopLevelControls(),
            (QList<TControl*>{screen->panMenu, screen->pgcPadrao, screen->panNavigator}));
}

TEST_F(PadraoTest, TheViewHearsEveryChangeOfWhatAPersonSees) {
  QStringList heard;
  screen->sbtAlterar->AddChangeListener([&](TComponent& c) { heard << c.Name(); });
  // The id is kept because it is the only handle for removing this listener later; the button's
  // listener stays on for the whole test.
  const int id = screen->mnuAlterar->AddChangeListener([&](TComponent& c) { heard << c.Name(); });
  // Alterar is disabled while inserting, and says why.
  ASSERT_TRUE(screen->sbtIncluir->UserClick());
  // One click gives one notice from the menu entry and two from the button, whose hint changes
  // along with its enabled state.
  EXPECT_EQ(heard, (QStringList{"mnuAlterar", "sbtAlterar", "sbtAlterar"}));
  EXPECT_FALSE(screen->sbtAlterar->DisabledHint().isEmpty());
  screen->mnuAlterar->RemoveChangeListener(id);
  // With the entry's listener gone, leaving the insert adds two notices from the button and none
  // from the entry, taking the list from three to five.
  screen->sbtCancelar->Click();
  EXPECT_EQ(heard,
            (QStringList{"mnuAlterar", "sbtAlterar", "sbtAlterar", "sbtAlterar", "sbtAlterar"}));
  EXPECT_TRUE(screen->sbtAlterar->DisabledHint().isEmpty());
}

TEST_F(PadraoTest, StandardCatalogueAsksBeforeDeletingAndCancelling) {
  // The catalogue is read by short keys. The deletion text must match to the letter what the
  // delete test scripts as its question.
  EXPECT_EQ(screen->msgMensagensPadroes->Msg("Excl"), "Confirma a exclusão do registro?");
  EXPECT_EQ(screen->msgMensagensPadroes->Msg("Canc"), "Confirma o cancelamento das alterações?");
}

// Walks one data set through browse, insert, browse, edit and browse again, reaching the commands
// by button, by menu entry and by shortcut. Each step needs the state left by the one before.
TEST_F(PadraoTest, RecordCommandsWorkOnTheDataSetBehindDtsPadrao) {
  EXPECT_TRUE(screen->sbtIncluir->Enabled());
  EXPECT_FALSE(screen->sbtConfirmar->Enabled());
  ASSERT_TRUE(screen->sbtIncluir->UserClick());
  EXPECT_EQ(screen->cds->State(), TDataSetState::dsInsert);
  // Confirmar and Incluir swap over: confirming makes sense only with a record open, and a second
  // insert is barred until the first one ends.
  EXPECT_TRUE(screen->sbtConfirmar->Enabled());
  EXPECT_TRUE(screen->mnuConfirmar->Enabled());
  EXPECT_FALSE(screen->sbtIncluir->Enabled());
  ASSERT_TRUE(screen->sbtCancelar->UserClick());
  EXPECT_EQ(screen->cds->State(), TDataSetState::dsBrowse);
  ASSERT_TRUE(screen->mnuAlterar->UserClick());  // the menu entry does what the button does
  EXPECT_EQ(screen->cds->State(), TDataSetState::dsEdit);
  // The field can be written here because the menu entry has already put the record into edit.
  screen->cds->FieldByName("CODIGO")->SetAsString("0009");
  // The shortcut confirms the edit: the state falls back to browse and the new code stays, where a
  // cancel would have brought the old one back.
  ASSERT_TRUE(screen->UserShortCut("Ctrl+G"));
  EXPECT_EQ(screen->cds->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(screen->cds->FieldByName("CODIGO")->AsString(), "0009");
}

TEST_F(PadraoTest, DeleteAsksFirstAndNoKeepsTheRecord) {
  // The answer is queued before the click because the question comes up while the click is still
  // running.
  ui.answerNo("Confirma a exclusão do registro?");
  ASSERT_TRUE(screen->sbtExcluir->UserClick());
  EXPECT_EQ(screen->cds->RecordCount(), 2);
  // The same question is scripted again, since the refusal settles only the first click. The count
  // goes from 2 to 1 after this answer.
  ui.answerYes("Confirma a exclusão do registro?");
  ASSERT_TRUE(screen->sbtExcluir->UserClick());
  EXPECT_EQ(screen->cds->RecordCount(), 1);
}

TEST_F(PadraoTest, TheFurtherButtonsRunTheScreensHandlersWithTheButtonAsSender) {
  // The menu entry reaches the handler with sbtVerificar as Sender, so a handler that looks at
  // Sender behaves the same for both ways in.
  ASSERT_TRUE(screen->mnuVerificar->UserClick());
  ASSERT_TRUE(screen->btnEmail->UserClick());
  // Click from code runs the same handler as the user's click, hence the second entry at the end
  // of the log.
  screen->sbtVerificar->Click();
  EXPECT_EQ(screen->log, (QStringList{"FormCreate", "verificar:sbtVerificar", "email",
                                      "verificar:sbtVerificar"}));
}

TEST_F(PadraoTest, PageMenuEntriesShowTheirPageAndAreChecked) {
  // The check mark follows the active page, so at the start it sits on the form page's entry and
  // moves with the page.
  EXPECT_TRUE(screen->mnuFormulario->Checked());
  ASSERT_TRUE(screen->mnuFolhaDados->UserClick());
  EXPECT_EQ(screen->pgcPadrao->ActivePage(), screen->tshFolhaDados);
  EXPECT_TRUE(screen->mnuFolhaDados->Checked());
  EXPECT_FALSE(screen->mnuFormulario->Checked());
}

TEST_F(PadraoTest, ClosingHidesAndKeepsTheInstance) {
  screen->Show();
  ASSERT_TRUE(screen->sbtFechar->UserClick());
  EXPECT_FALSE(screen->Visible());
  // Showing the same pointer again works only because closing hid the form and did not destroy it.
  // The two recorded showings confirm that both calls reached the user interface.
  screen->Show();
  EXPECT_TRUE(screen->Visible());
  EXPECT_EQ(ui.shownTexts(rqm::ScriptedUserInterface::Kind::ShowForm),
            (QStringList{"frmTela", "frmTela"}));
}

TEST_F(PadraoTest, NavigatorMovesThroughTheRecords) {
  // The set stands on its first record, so there is nothing before it to go to.
  EXPECT_FALSE(screen->dbnPadrao->ButtonEnabled(nbPrior));
  ASSERT_TRUE(screen->dbnPadrao->UserClick(nbNext));
  EXPECT_EQ(screen->cds->RecNo(), 2);
  EXPECT_FALSE(screen->dbnPadrao->UserClick(nbInsert));  // not among its buttons
  // VisibleButtons decides what a user may press: nbInsert was refused for not being in it, and
  // nbDelete is accepted once added.
  screen->dbnPadrao->VisibleButtons.append(nbDelete);
  // The navigator words its own question, different from the one sbtExcluir asks. A No leaves both
  // records in place.
  ui.answerNo("Excluir o registro?");
  ASSERT_TRUE(screen->dbnPadrao->UserClick(nbDelete));
  EXPECT_EQ(screen->cds->RecordCount(), 2);
  EXPECT_TRUE(screen->pmnNavegar->Items().Items(0)->UserClick());  // "Primeiro"
  EXPECT_EQ(screen->cds->RecNo(), 1);
}

class Filter : public TfrmFiltroPadrao {
 public:
  // The caption does more than label the dialog: it is the screen code under which option sets are
  // filed, as the lookups with "RQM00501" show.
  Filter() : TfrmFiltroPadrao("frmFiltro") { lblCodTela->SetCaption("RQM00501"); }
  void FormCreate(TObject* Sender) override {
    TfrmFiltroPadrao::FormCreate(Sender);
    created = true;
  }
  void btfSaveOpcClick(TObject* Sender) override {
    // The values must be handed over before the base handler runs, because that handler asks for a
    // name and stores what has been set by then.
    SetOpcao("stTipoSup", tipos);
    SetOpcao("stSituacao", situacao);
    TfrmFiltroPadrao::btfSaveOpcClick(Sender);
  }
  void btfLoadOpcClick(TObject* Sender) override {
    // Here the base call comes first, as it loads the chosen set that Opcao then reads. When the
    // choice is cancelled, the lines below must not be reached, or tipos would lose its current
    // value.
    TfrmFiltroPadrao::btfLoadOpcClick(Sender);
    tipos = Opcao("stTipoSup");
    situacao = Opcao("stSituacao");
    // The save handler never sets this name, so the read shows what a name absent from the set
    // gives.
    operLanc = Opcao("stOperLanc");
  }
  bool created = false;
  QString tipos, situacao, operLanc;
};

class FiltroPadraoTest : public rqm::test::ScriptedUiTest {
 protected:
  FiltroPadraoTest() {
    // Points the store at the temporary directory before the form exists, so nothing the dialog
    // does touches a real options file.
    rqm::OptionSetStore::setPathOverride(dir.filePath("opcoes.json"));
    // The provider reads operatorCode at each call, which lets a test change operator halfway by
    // assigning the member.
    rqm::setCurrentOperatorProvider([this] { return operatorCode; });
    filter = rqm::createForm<Filter>();
  }
  // Both settings outlive the fixture unless reset, and the provider holds this fixture's address.
  // The body runs before the members are destroyed, so neither is left pointing at something gone.
  ~FiltroPadraoTest() override {
    rqm::OptionSetStore::setPathOverride({});
    rqm::setCurrentOperatorProvider({});
  }
  // Declared before filter and therefore destroyed after it; the directory is there for as long as
  // the dialog.
  QTemporaryDir dir;
  QString operatorCode = "OP1";
  std::unique_ptr<Filter> filter;
};

TEST_F(FiltroPadraoTest, CreationAndConfirmClose) {
  EXPECT_TRUE(filter->created);
  for (const char* name : {"lblCodTela", "grbFiltroPadrao", "panMenu", "panBotoes", "sbtConfirma",
                           "msgPadrao", "ppmOpcoes", "PopupMenu1"})
    EXPECT_NE(filter->FindComponent(name), nullptr) << name;
  EXPECT_NE(filter->FindDataSet("cdsCarregaOpcoes"), nullptr);
  // ShowModal does not return until the dialog closes, so the click that closes it has to be
  // queued beforehand. The cast holds because the form shown is the fixture's own Filter.
  ui.driveModal("frmFiltro",
                [](TForm& f) { ASSERT_TRUE(static_cast<Filter&>(f).sbtConfirma->UserClick()); });
  EXPECT_EQ(filter->ShowModal(), mrOk);
  EXPECT_FALSE(filter->Visible());
}

TEST_F(FiltroPadraoTest, SavedSetsComeBackByNamePerOperator) {
  filter->tipos = "'001','002'";
  filter->situacao = "_C_P";
  ui.nameOptionSetAs("Meus tipos");
  ASSERT_TRUE(filter->btfSaveOpc->UserClick());
  // Both values are changed after saving, so that finding the old ones again can only come from
  // the stored set.
  filter->tipos.clear();
  filter->situacao = "x";
  ui.chooseOptionSetNamed("Meus tipos");
  ASSERT_TRUE(filter->btfLoadOpc->UserClick());
  EXPECT_EQ(filter->tipos, "'001','002'");
  EXPECT_EQ(filter->situacao, "_C_P");
  EXPECT_EQ(filter->operLanc, "");  // a missing name reads empty

  // The screen stays the same and only the operator changes, which shows that sets are filed by
  // both.
  operatorCode = "OP2";
  ui.expectInformation("Não há opções salvas para esta tela.");
  EXPECT_FALSE(filter->btfLoadOpc->UserClick());
  // A store built on the spot still finds the first operator's set, so the set was not just held
  // in the dialog.
  EXPECT_EQ(rqm::OptionSetStore().names("OP1", "RQM00501"), QStringList{"Meus tipos"});
}

TEST_F(FiltroPadraoTest, CancellingChangesNothing) {
  filter->tipos = "'001'";
  ui.cancelNamingOptionSet();
  EXPECT_FALSE(filter->btfSaveOpc->UserClick());
  // Giving up at the name leaves no entry at all, not even an unnamed one.
  EXPECT_TRUE(rqm::OptionSetStore().names("OP1", "RQM00501").isEmpty());

  ui.nameOptionSetAs("A");
  ASSERT_TRUE(filter->btfSaveOpc->UserClick());
  // Differs from the saved '001', so a load that went ahead in spite of the cancel would show in
  // tipos.
  filter->tipos = "'999'";
  ui.cancelChoosingOptionSet();
  EXPECT_FALSE(filter->btfLoadOpc->UserClick());
  EXPECT_EQ(filter->tipos, "'999'");
}

TEST_F(FiltroPadraoTest, ACorruptStoreIsReportedAndNotOverwritten) {
  // The same path the fixture gave the store, so the save below meets this broken text.
  QFile file(dir.filePath("opcoes.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{ not json");
  file.close();
  ui.expectError(QString("O arquivo de opções salvas %1 está corrompido; ele não foi alterado.")
                     .arg(dir.filePath("opcoes.json")));
  // The save fails before any name is asked for in the script. Reading the bytes back afterwards
  // proves that the old content was not replaced by a fresh file.
  EXPECT_FALSE(filter->btfSaveOpc->UserClick());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "{ not json");
}

}  // namespace

namespace {

// A base form with one field on its form page, and a read-only one before it.
class Entry : public TfrmPadrao {
 public:
  Entry() : TfrmPadrao("frmEntrada") {
    using namespace rqm::layout;
    cds = CreateDataSet("cdsDados");
    cds->AddField("CODIGO", TFieldType::ftString, 4);
    cds->AddField("NOME", TFieldType::ftString, 20);
    rqm::test::fillRows(*cds, {{"0001", "Um"}, {"0002", "Dois"}});
    dtsPadrao->SetDataSet(cds);
    // The read-only field comes first on the page on purpose: opening the page focuses it, while
    // Incluir and Alterar have to pass over it to dbeCodigo.
    Declare(dbeNome, "dbeNome", tshFormulario, At{0, 0}, Field{dtsPadrao, "NOME"}, ReadOnly);
    Declare(dbeCodigo, "dbeCodigo", tshFormulario, At{0, 1}, Field{dtsPadrao, "CODIGO"});
  }
  TClientDataSet* cds;
  TDBEdit* dbeNome;
  TDBEdit* dbeCodigo;
};

class EntryTest : public rqm::test::ScriptedUiTest {
 protected:
  EntryTest() : form(rqm::createForm<Entry>()) {
    // The form is shown with the grid's page already active, so the tests start from the list and
    // not from the fields.
    form->pgcPadrao->SetActivePage(form->tshFolhaDados);
    form->Show();
  }
  std::unique_ptr<Entry> form;
};

TEST_F(EntryTest, EnterOrADoubleClickOnARowOpensItOnTheFormPage) {
  for (const bool byEnter : {true, false}) {
    // The previous round ends on the form page, so the grid has to be brought back before its row
    // can be picked.
    form->pgcPadrao->SetActivePage(form->tshFolhaDados);
    // Rows count from 0 and RecNo from 1, so row 1 here is record 2 below.
    ASSERT_TRUE(form->dbgPadrao->UserSelectRow(1));
    ASSERT_EQ(form->FocusedControl(), form->dbgPadrao);
    ASSERT_TRUE(byEnter ? form->dbgPadrao->UserType(QString(rqm::keys::Enter))
                        : form->dbgPadrao->UserDblClick());
    EXPECT_EQ(form->pgcPadrao->ActivePage(), form->tshFormulario) << byEnter;
    EXPECT_TRUE(form->mnuFormulario->Checked()) << byEnter;
    EXPECT_EQ(form->cds->RecNo(), 2) << byEnter;
    EXPECT_EQ(form->FocusedControl(), form->dbeNome) << "the page's first control";
    EXPECT_EQ(form->cds->State(), TDataSetState::dsBrowse) << "Enter edits nothing";
  }
}

TEST_F(EntryTest, APageChosenFromTheMenuTakesTheFocusAlong) {
  ASSERT_TRUE(form->mnuFormulario->UserClick());
  // The focus is moved into a field of the page about to be hidden, so it has to go somewhere when
  // the page changes.
  ASSERT_TRUE(form->dbeCodigo->UserFocus());
  ASSERT_TRUE(form->mnuFolhaDados->UserClick());
  EXPECT_EQ(form->FocusedControl(), form->dbgPadrao);
}

TEST_F(EntryTest, IncluirAndAlterarPutTheFocusOnTheFirstFieldThatMayBeTypedInto) {
  ASSERT_TRUE(form->dbgPadrao->UserFocus());
  ASSERT_TRUE(form->sbtIncluir->UserClick());
  ASSERT_EQ(form->cds->State(), TDataSetState::dsInsert);
  // The form page is made active first, so that Alterar has visible fields to choose from.
  form->pgcPadrao->SetActivePage(form->tshFormulario);
  ASSERT_TRUE(form->sbtCancelar->UserClick());
  ASSERT_TRUE(form->sbtAlterar->UserClick());
  EXPECT_EQ(form->FocusedControl(), form->dbeCodigo) << "not the read-only name";
}

TEST_F(EntryTest, PendingChangesAreTheEditedRecordAndTheUnsentOnes) {
  EXPECT_FALSE(form->HasPendingChanges());
  ASSERT_TRUE(form->sbtAlterar->UserClick());
  // Being in edit counts as pending at once, before a single character is changed.
  EXPECT_TRUE(form->HasPendingChanges());
  // This text is still only in the control; discarding has to drop it there, so that the field
  // keeps "0001".
  form->dbeCodigo->SetText("0009");
  form->DiscardChanges();
  EXPECT_FALSE(form->HasPendingChanges());
  EXPECT_EQ(form->cds->FieldByName("CODIGO")->AsString(), "0001");
  // Deleting on the data set directly skips the question the button would ask. The record leaves
  // the set but the deletion remains unsent, so discarding can bring it back and the count returns
  // to 2.
  ASSERT_TRUE(form->Dispatch([&] { form->cds->Delete(); }));
  EXPECT_TRUE(form->HasPendingChanges()) << "a deletion not yet sent";
  form->DiscardChanges();
  EXPECT_EQ(form->cds->RecordCount(), 2);
}

}  // namespace

namespace {

// A filter dialog that names no active control starts on its first criterion, not on the
// option buttons above it; Confirmar and Cancelar are its Enter and Escape buttons.
class OneCriterion : public TfrmFiltroPadrao {
 public:
  OneCriterion() : TfrmFiltroPadrao("frmUmCriterio") {
    using namespace rqm::layout;
    Declare(edtTipo, "edtTipo", grbFiltroPadrao, At{0, 0});
  }
  TEdit* edtTipo;
};

TEST(FiltroPadraoKeys, TheFirstCriterionHasTheFocusAndTheButtonsTheDialogKeys) {
  rqm::ScriptedUserInterface ui;
  // Built without the fixture, this test installs its scripted interface itself. The order of the
  // three locals matters: the dialog goes first, then the scope, then the interface they use.
  rqm::UserInterfaceScope scope(ui);
  auto dialog = rqm::createForm<OneCriterion>();
  dialog->Show();
  EXPECT_EQ(dialog->FocusedControl(), dialog->edtTipo);
  EXPECT_TRUE(dialog->sbtConfirma->Default);
  EXPECT_TRUE(dialog->sbtCancela->Cancel);
  EXPECT_TRUE(dialog->btfSaveOpc->TabStop) << "the option buttons are Tab stops";
  ASSERT_TRUE(dialog->btfSaveOpc->UserFocus());
  EXPECT_EQ(dialog->FocusedControl(), dialog->btfSaveOpc);
  // Called by hand because no fixture is there to check the script at the end.
  ui.verifyDone();
}

}  // namespace
