// Forms declared as tables: controls, handlers bound to methods, and links that never dangle
// whatever order the form's parts go away in.
#include <gtest/gtest.h>

#include <memory>

#include "host/forms/DBCtrls.h"
#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TDBGrid.h"
#include "host/forms/TfrmPadrao.h"

namespace {

using namespace rqm::layout;

// Builds a form from one-line declarations and checks that what a line states ends up on the
// control, that bound events reach the form's methods, and that links are cleared when a linked
// object is destroyed. The constructor creates the data set first, attaches it to the inherited
// data source, then declares the controls and binds the handlers. The handlers just record their
// arguments for the tests to compare. The last two tests destroy data objects while others still
// refer to them.
class frmTabela : public TfrmPadrao {
 public:
  frmTabela() : TfrmPadrao("frmTabela") {
    cdsLinhas = CreateDataSet("cdsLinhas");
    // The address of a member pointer receives the created field; nullptr serves for a field that
    // needs no member. The trailing false makes NOME invisible.
    rqm::declareFields(*cdsLinhas, {{&cdsLinhasCODIGO, "CODIGO", TFieldType::ftString, 4, "Código"},
                                    {nullptr, "NOME", TFieldType::ftString, 20, {}, false}});
    cdsLinhas->CreateDataSet();
    dtsPadrao->SetDataSet(cdsLinhas);
    // Declare creates the control and stores it in the first argument, so a member is usable only
    // after its own line. The attributes after the parent may be given in any selection.
    Declare(lblCodigo, "lblCodigo", tshFormulario, At{0, 0}, Label{"Código"}, Bold);
    Declare(dbeCodigo, "dbeCodigo", tshFormulario, At{0, 1, 1, 2}, Field{dtsPadrao, "CODIGO"},
            Color{clInfoBk}, MaxLength{3});
    Declare(sbtExtra, "sbtExtra", panMenu, At{0, 10}, Glyph{"extra", 2}, Hint{"Extra"}, Disabled);
    // Position counts from zero, so the item becomes the second one of the menu.
    Declare(mnuExtra, "mnuExtra", mnuManutencao, Label{"E&xtra"}, ShortCut{"Ctrl+E"}, Position{1});
    // The event passes its source by reference while this method takes a pointer, so Bind adapts
    // the argument.
    Bind(dtsPadrao->OnStateChange, &frmTabela::dtsPadraoStateChange);
    Bind(cdsLinhas->BeforePost, &frmTabela::cdsLinhasBeforePost);
  }

  void dtsPadraoStateChange(TDataSource* Sender) override {
    // The inherited handler runs first, so the base form's own reaction to a state change is kept.
    TfrmPadrao::dtsPadraoStateChange(Sender);
    stateChanges.push_back(Sender);
  }
  void cdsLinhasBeforePost(TClientDataSet& DataSet) { posted = &DataSet; }

  TClientDataSet* cdsLinhas;
  TField* cdsLinhasCODIGO;
  TLabel* lblCodigo;
  TDBEdit* dbeCodigo;
  TButtonFlat* sbtExtra;
  TMenuItem* mnuExtra;
  std::vector<TDataSource*> stateChanges;
  TClientDataSet* posted = nullptr;
};

TEST(Layout, ALineOfTheTableSetsWhatItSays) {
  frmTabela form;
  EXPECT_EQ(form.FindComponent("dbeCodigo"), form.dbeCodigo);
  EXPECT_EQ(form.dbeCodigo->Parent(), form.tshFormulario);
  EXPECT_EQ(form.dbeCodigo->Cell(), (TLayoutCell{0, 1, 1, 2}));
  EXPECT_EQ(form.dbeCodigo->Color(), clInfoBk);
  EXPECT_EQ(form.dbeCodigo->MaxLength(), 3);
  EXPECT_EQ(form.dbeCodigo->DataField(), "CODIGO");
  EXPECT_TRUE(form.lblCodigo->Font().Bold);
  EXPECT_EQ(form.lblCodigo->Caption(), "Código");
  EXPECT_FALSE(form.sbtExtra->Enabled());
  EXPECT_EQ(form.sbtExtra->NumGlyphs, 2);
  EXPECT_EQ(form.mnuManutencao->IndexOf(form.mnuExtra), 1);
  EXPECT_EQ(form.mnuExtra->ShortCut(), "Ctrl+E");
  EXPECT_FALSE(form.cdsLinhas->FieldByName("NOME")->Visible);
  EXPECT_EQ(form.cdsLinhasCODIGO, form.cdsLinhas->FieldByName("CODIGO"));
}

TEST(Layout, BoundHandlersRunOnTheFormWithTheOverrideAndTheEventsArguments) {
  frmTabela form;
  form.cdsLinhas->Insert();
  form.cdsLinhasCODIGO->SetAsString("1");
  form.cdsLinhas->Post();
  // Comparing addresses proves that the handler got the data set itself and not a copy.
  EXPECT_EQ(form.posted, form.cdsLinhas);
  ASSERT_FALSE(form.stateChanges.empty());
  // Just the latest sender is checked, so the number of state changes that an insert and a post
  // cause is left open.
  EXPECT_EQ(form.stateChanges.back(), form.dtsPadrao);
}

// A source the form does not own, declared after the controls that show it, goes first.
TEST(Layout, ControlsForgetADataSourceThatGoesAwayBeforeThem) {
  auto form = std::make_unique<frmTabela>();
  auto rows = std::make_unique<TClientDataSet>("qryRows");
  rows->AddField("CODIGO", TFieldType::ftString, 4);
  rows->CreateDataSet();
  auto source = std::make_unique<TDataSource>("dtsRows", rows.get());
  TDBEdit* edit = nullptr;
  TDBGrid* grid = nullptr;
  TBtnPesquisa* button = nullptr;
  // The edit must be declared before the button, because Associate{edit} reads the pointer when
  // the button's line is evaluated, and it would still be null.
  form->Declare(edit, "dbeRows", form->tshFormulario, Field{source.get(), "CODIGO"});
  form->Declare(grid, "dbgRows", form->tshFormulario, Source{source.get()});
  form->Declare(button, "BtnPesqRows", form->tshFormulario, Source{source.get()}, Associate{edit},
                Search{"Linhas", "Não há linhas."});
  EXPECT_EQ(button->Associate, edit);
  EXPECT_EQ(button->Title, "Linhas");
  EXPECT_EQ(button->EmptyError, "Não há linhas.");

  // Destroying the source has to clear the link in all three controls. Otherwise the form's
  // destruction below would reach through pointers to a deleted object.
  source.reset();
  EXPECT_EQ(edit->DataSource(), nullptr);
  EXPECT_EQ(grid->DataSource(), nullptr);
  // The button exposes its link as a data member and not through a getter; the cast yields the
  // plain pointer to compare.
  EXPECT_EQ(static_cast<TDataSource*>(button->DataSource), nullptr);
  EXPECT_EQ(edit->Text(), "");
  rows.reset();
  form.reset();  // the controls unlink from nothing
}

TEST(Layout, ADataSourceForgetsARecordSetThatGoesAwayBeforeIt) {
  auto rows = std::make_unique<TClientDataSet>("cdsRows");
  rows->AddField("CODIGO", TFieldType::ftString, 4);
  rows->CreateDataSet();
  TDataSource source("dtsRows", rows.get());
  std::vector<TDataSetState> states;
  // The handler is attached after the source was linked, so the one recorded state comes from the
  // destruction of the record set.
  source.OnStateChange = [&](TDataSource& s) { states.push_back(s.State()); };
  rows.reset();
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_EQ(source.State(), TDataSetState::dsInactive);
  EXPECT_EQ(states, std::vector{TDataSetState::dsInactive});
}

}  // namespace
