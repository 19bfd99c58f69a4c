// The scripted double itself: it answers from its script and fails on anything else.
#include "host/forms/TForm.h"
#include "host/services/ScriptedUserInterface.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

using Kind = rqm::ScriptedUserInterface::Kind;

// With no failure handler installed, a mismatch throws at the call that caused it. The showing and
// the failure are both recorded before the throw, so they can still be inspected afterwards.
TEST(ScriptedUserInterfaceTest, AnUnexpectedShowingThrowsByDefault) {
  rqm::ScriptedUserInterface ui;
  EXPECT_THROW(ui.showError("Ninguém esperava."), rqm::ScriptFailure);
  EXPECT_EQ(ui.failures().size(), 1);
  EXPECT_EQ(ui.shownTexts(Kind::Error), QStringList{"Ninguém esperava."});
}

TEST(ScriptedUserInterfaceTest, ADifferentTextOrKindIsAFailure) {
  rqm::ScriptedUserInterface ui;
  QStringList failures;
  // Installing a handler replaces the throw: failures are collected and the calls carry on, so one
  // test can go through several mismatches.
  ui.onFailure = [&](const QString& text) { failures << text; };
  ui.expectError("A").answerYes("B");
  // The wrong text still uses up the step for "A". That is why the next call meets the step for
  // "B" and gets its scripted yes.
  ui.showError("outro");
  EXPECT_EQ(ui.showMessage("B", mtWarning, mbYes | mbNo), mrYes);
  ui.expectInformation("C");
  // The text differs and so does the kind, a confirmation where information was expected. The
  // answer falls back to mrNo, so a failing script never agrees to anything here.
  EXPECT_EQ(ui.showMessage("C?", mtConfirmation, mbYes | mbNo), mrNo);  // declines when failing
  ASSERT_EQ(failures.size(), 2);
  EXPECT_TRUE(failures[0].contains("expected error: \"A\""));
  EXPECT_TRUE(failures[1].contains("expected information: \"C\""));
}

TEST(ScriptedUserInterfaceTest, StepsNeverReachedAreReported) {
  rqm::ScriptedUserInterface ui;
  QStringList failures;
  ui.onFailure = [&](const QString& text) { failures << text; };
  ui.expectError("nunca").pickRow("Filial", 0);
  EXPECT_EQ(ui.pendingSteps(), 2);
  // Each leftover step is reported as a failure of its own, and the script is then emptied,
  // leaving nothing pending.
  ui.verifyDone();
  EXPECT_EQ(failures.size(), 2);
  EXPECT_EQ(ui.pendingSteps(), 0);
}

TEST(ScriptedUserInterfaceTest, PicksMustExistAmongTheOfferedRows) {
  rqm::ScriptedUserInterface ui;
  QStringList failures;
  ui.onFailure = [&](const QString& text) { failures << text; };
  rqm::SearchRequest search;
  search.title = "Filial";
  search.rows = {{"0001"}};
  // Row positions count from zero, so 3 lies outside the single row offered. The request yields no
  // value and one failure, as do the unknown key and the unknown option set below.
  ui.pickRow("Filial", 3);
  EXPECT_FALSE(ui.pesquisar(search).has_value());
  rqm::ListPickRequest pick;
  pick.title = "Tipo";
  pick.keys = {"001"};
  ui.pickKeys("Tipo", {"999"});
  EXPECT_FALSE(ui.pesquisaLista(pick).has_value());
  ui.chooseOptionSetNamed("Inexistente");
  EXPECT_FALSE(ui.chooseOptionSet("RQM00501", {"Outro"}).has_value());
  EXPECT_EQ(failures.size(), 3);
}

TEST(ScriptedUserInterfaceTest, RecordsWhatNeedsNoStep) {
  rqm::ScriptedUserInterface ui;
  TForm form("frmX");
  ui.showForm(form);
  ui.closeForm(form);
  ui.showBusy(1);
  ui.hideBusy();
  ui.setCursor(TCursor::crHourGlass);
  // Forms, busy changes and cursor changes are recorded without a scripted step: five calls, five
  // records, no failures.
  EXPECT_EQ(ui.shown().size(), 5);
  EXPECT_EQ(ui.cursor(), TCursor::crHourGlass);
  EXPECT_TRUE(ui.failures().isEmpty());
}

}  // namespace
