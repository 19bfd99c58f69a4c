// The focus: exit order, failures that keep the focus, what can be focused.
#include <QStringList>

#include "host/data/Exceptions.h"
#include "host/forms/DBCtrls.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TForm.h"
#include "host/forms/TPageControl.h"
#include "host/forms/TPanel.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Traces what happens when the focus moves between controls. Leaving a bound editor first writes
// its text to the field, then runs OnExit on the control and on each container being left, and
// after that the new control is entered. A failure on the way keeps the focus where it was. The
// handlers log the field's value at each exit, which makes the order visible.
class FocusTest : public rqm::test::ScriptedUiTest {
 protected:
  FocusTest() : form("frmFoco") {
    cds = form.CreateDataSet("cds");
    cds->AddField("CODIGO", TFieldType::ftString, 4);
    cds->AddField("NOME", TFieldType::ftString, 20);
    rqm::test::fillRows(*cds, {{"0001", "Um"}});
    dts = form.CreateDataSource("dts", cds);
    // Only the code editor sits inside the panel; moving from it to the others therefore leaves a
    // container as well.
    panel = form.Create<TPanel>("panCodigo");
    code = form.Create<TDBEdit>("dbeCodigo", static_cast<TWinControl*>(panel));
    code->SetDataSource(dts);
    code->SetDataField("CODIGO");
    name = form.Create<TDBEdit>("dbeNome");
    name->SetDataSource(dts);
    name->SetDataField("NOME");
    plain = form.Create<TEdit>("edtLivre");
    for (TControl* c : QList<TControl*>{panel, code, name, plain}) {
      // The pointer c is captured by value because each handler outlives its turn of the loop.
      c->OnEnter = [this, c](TObject*) { log << c->Name() + ".enter"; };
      c->OnExit = [this, c](TObject*) {
        log << c->Name() + ".exit(CODIGO=" + cds->FieldByName("CODIGO")->AsString() + ")";
      };
    }
  }

  TForm form;
  TClientDataSet* cds;
  TDataSource* dts;
  TPanel* panel;
  TDBEdit* code;
  TDBEdit* name;
  TEdit* plain;
  QStringList log;
};

TEST_F(FocusTest, FieldTakesTheTextBeforeOnExitThenContainersThenTheNewControl) {
  ASSERT_TRUE(code->UserFocus());
  EXPECT_EQ(log, (QStringList{"panCodigo.enter", "dbeCodigo.enter"}));
  log.clear();
  ASSERT_TRUE(code->UserReplaceText("0002"));
  EXPECT_EQ(cds->State(), TDataSetState::dsEdit);
  EXPECT_EQ(cds->FieldByName("CODIGO")->AsString(), "0001");  // not yet collected
  ASSERT_TRUE(name->UserFocus());
  // Both exits already see 0002, so the write comes before either. They run from the inside out,
  // whereas entering ran from the panel inwards.
  EXPECT_EQ(log, (QStringList{"dbeCodigo.exit(CODIGO=0002)", "panCodigo.exit(CODIGO=0002)",
                              "dbeNome.enter"}));
  EXPECT_EQ(form.FocusedControl(), name);
}

TEST_F(FocusTest, FailingOnExitKeepsTheFocusAndShowsTheError) {
  // Replaces the logging handler. The user's move reports the error and returns false; the
  // exception does not reach the test.
  code->OnExit = [](TObject*) { throw Exception("Código inválido."); };
  ASSERT_TRUE(code->UserFocus());
  ui.expectError("Código inválido.");
  EXPECT_FALSE(name->UserFocus());
  EXPECT_EQ(form.FocusedControl(), code);
}

TEST_F(FocusTest, AbortInOnExitKeepsTheFocusSilently) {
  // EAbort stops the move just as an error does, but nothing is shown.
  code->OnExit = [](TObject*) { throw EAbort(); };
  ASSERT_TRUE(code->UserFocus());
  EXPECT_FALSE(plain->UserFocus());
  EXPECT_EQ(form.FocusedControl(), code);
  EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(FocusTest, FailingFieldWriteKeepsTheFocusAndSkipsOnExit) {
  // Fails one step earlier, while the text is written to the field, so OnExit is never reached and
  // the log stays empty.
  cds->FieldByName("CODIGO")->OnSetText = [](TField&, const QString& text) {
    throw Exception("Não aceito: " + text);
  };
  ASSERT_TRUE(code->UserReplaceText("9"));
  log.clear();
  ui.expectError("Não aceito: 9");
  EXPECT_FALSE(name->UserFocus());
  EXPECT_EQ(form.FocusedControl(), code);
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(code->Text(), "9");  // the typed text is not lost
}

TEST_F(FocusTest, DisabledHiddenAndOffPageControlsCannotTakeTheFocus) {
  auto* pages = form.Create<TPageControl>("pgc");
  auto* first = form.Create<TTabSheet>("tsh1", static_cast<TWinControl*>(pages));
  auto* second = form.Create<TTabSheet>("tsh2", static_cast<TWinControl*>(pages));
  auto* onFirst = form.Create<TEdit>("edt1", static_cast<TWinControl*>(first));
  auto* onSecond = form.Create<TEdit>("edt2", static_cast<TWinControl*>(second));
  // The first sheet created becomes the active page without being asked for, which puts edt2 out
  // of reach.
  EXPECT_EQ(pages->ActivePage(), first);
  EXPECT_TRUE(onFirst->CanFocus());
  EXPECT_FALSE(onSecond->CanFocus());
  EXPECT_FALSE(onSecond->UserFocus());

  plain->SetEnabled(false);
  EXPECT_FALSE(plain->UserFocus());
  panel->SetVisible(false);
  // The editor itself is still visible; the hidden panel around it is enough to bar it.
  EXPECT_FALSE(code->CanFocus());
  panel->SetVisible(true);
  panel->SetEnabled(false);
  // A disabled container blocks typing too, and none of the refused attempts in this test leaves a
  // focused control behind.
  EXPECT_FALSE(code->UserType("1"));
  EXPECT_EQ(form.FocusedControl(), nullptr);
}

TEST_F(FocusTest, HidingTheFocusedControlDropsTheFocusWithoutEvents) {
  ASSERT_TRUE(plain->UserFocus());
  log.clear();
  // The focus is dropped, not moved on, so no OnExit runs and no other control is entered.
  plain->SetVisible(false);
  EXPECT_EQ(form.FocusedControl(), nullptr);
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(FocusTest, FocusFromCodeRunsTheSameExitAndLetsAFailurePass) {
  ASSERT_TRUE(code->UserFocus());
  code->OnExit = [](TObject*) { throw Exception("falhou"); };
  // SetFocus runs the same exit but lets the exception through to its caller, where UserFocus
  // would show it and return false.
  EXPECT_THROW(name->SetFocus(), Exception);
  EXPECT_EQ(form.FocusedControl(), code);
}

TEST_F(FocusTest, AFieldFocusedFromCodeMovesTheFocusToItsControl) {
  ASSERT_TRUE(plain->UserFocus());
  // The field finds the control bound to it, so the caller needs no pointer to the editor.
  cds->FieldByName("NOME")->FocusControl();
  EXPECT_EQ(form.FocusedControl(), name);
}

TEST_F(FocusTest, ShowingFocusesTheActiveControlOrTheFirstInTabOrder) {
  // Reverses the order of creation, in which the code editor came before the name.
  name->SetTabOrder(0);
  code->SetTabOrder(1);
  form.Show();
  EXPECT_EQ(form.FocusedControl(), name);
  ASSERT_TRUE(ui.shownTexts(rqm::ScriptedUserInterface::Kind::ShowForm).contains("frmFoco"));
}

TEST_F(FocusTest, ClickingAFlatButtonLeavesTheFocusWhereItIs) {
  auto* button = form.Create<TButtonFlat>("sbtOk");
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  ASSERT_TRUE(code->UserFocus());
  // Cleared after the focus has settled, so any exit or entry caused by the button would show up.
  log.clear();
  EXPECT_TRUE(button->UserClick());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form.FocusedControl(), code);
  EXPECT_TRUE(log.isEmpty());
  button->SetEnabled(false);
  EXPECT_FALSE(button->UserClick());
  EXPECT_EQ(clicks, 1);
  button->Click();  // from code, whatever its state
  EXPECT_EQ(clicks, 2);
}

}  // namespace
