// The screen comes to life through the filter, lists the requests, loads the lines of each one
// the operator moves to, and refreshes what every activation refreshes.
#include "host/forms/TApplication.h"
#include "tests/screen/ScreenSession.h"

namespace rqm::harness {
namespace {

// Adds one thing to the session: a count of lines read straight from the database, so the grid is
// compared with what is stored and not with a number fixed in the test.
class ScreenLifecycleTest : public ScreenSession {
 protected:
  // The key comes from the record current in cdsSoliSupri at the time of the call, so the result
  // follows the cursor: ask again after each move.
  int storedLinesOfCurrent() {
    return database()
        .scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI WHERE CDFILISOLI = ? AND NRSOLISUPRI = ?",
                {s().cdsSoliSupriCDFILISOLI->AsString(), s().cdsSoliSupriNRSOLISUPRI->AsString()})
        .toInt();
  }
};

// Lines are fetched for the current request alone: four requests are listed, yet opening costs a
// single getItens.
TEST_F(ScreenLifecycleTest, TheFirstOpeningListsTheFilteredRequestsAndLoadsTheFirstOnesLines) {
  openAs("ADMIN");
  EXPECT_EQ(s().Caption(), "Solicitação de Suprimento");
  EXPECT_EQ(s().lblCodTela->Caption(), "RQM00500");
  EXPECT_EQ(s().cdsSoliSupri->RecordCount(), 4);  // raised by, managed by or typed for ADMIN
  EXPECT_EQ(s().pgcPadrao->ActivePage(), s().tshFolhaDados);
  EXPECT_EQ(s().cdsSoliSupri->RecNo(), 1);
  EXPECT_EQ(s().cdsItens->RecordCount(), storedLinesOfCurrent());
  EXPECT_EQ(network().callCount("getItens"), 1);
  EXPECT_FALSE(boCreate);
  EXPECT_TRUE(boActivate);

  // Every move is one call for the lines of the request moved to.
  ASSERT_TRUE(s().dbnPadrao->UserClick(nbNext));
  // The count runs on from the opening: 1 there, 2 after this step.
  EXPECT_EQ(network().callCount("getItens"), 2);
  ASSERT_TRUE(s().dbnPadrao->UserClick(nbLast));
  // From the second record straight to the fourth: the count goes from 2 to 3, so the record
  // passed over costs no call.
  EXPECT_EQ(network().callCount("getItens"), 3);
  EXPECT_EQ(s().cdsItens->RecordCount(), storedLinesOfCurrent());
}

TEST_F(ScreenLifecycleTest, ASecondOpeningShowsTheSameScreenWithoutTheFilter) {
  openAs("ADMIN");
  // Kept to show that the second opening brings back the same form object and creates no other.
  TfrmSoliSupri* first = screen();
  openScreen();  // no modal step scripted: a second filter would fail the test
  EXPECT_EQ(screen(), first);
  EXPECT_TRUE(boIdCriado);
  EXPECT_TRUE(first->Visible());
}

// Contrast with a filter that matches nothing: here the operator closes the dialog, and the list
// is still an open dataset, only without records.
TEST_F(ScreenLifecycleTest, ClosingTheFilterUnconfirmedLeavesAnEmptyListAndNoLinesFetched) {
  openAs("ADMIN", false);
  EXPECT_TRUE(s().cdsSoliSupri->Active());
  EXPECT_TRUE(s().cdsSoliSupri->IsEmpty());
  EXPECT_EQ(s().pgcPadrao->ActivePage(), s().tshFolhaDados);
  EXPECT_EQ(network().callCount("getItens"), 0);
}

// Signs in and scripts the dialog itself, because openAs would confirm the filter with its default
// dates.
TEST_F(ScreenLifecycleTest, AFilterMatchingNothingFetchesNoLines) {
  signIn("ADMIN");
  // The script has to be in place before openScreen, since the dialog runs modally inside that
  // call.
  ui.driveModal("frmFiltroSoliSupri", [](TForm& form) {
    auto& dialog = static_cast<TfrmFiltroSoliSupri&>(form);
    ASSERT_TRUE(dialog.depDeSol->UserReplaceText("01/01/2001"));
    ASSERT_TRUE(dialog.depAteSol->UserReplaceText("31/01/2001"));
    EXPECT_TRUE(dialog.sbtConfirma->UserClick());
  });
  openScreen();
  // One query did reach the server, so the empty list is its answer and not a query left out.
  EXPECT_EQ(network().callCount("GetFiltroSoliSupri"), 1);
  EXPECT_TRUE(s().cdsSoliSupri->IsEmpty());
  EXPECT_EQ(network().callCount("getItens"), 0);
}

TEST_F(ScreenLifecycleTest, EveryActivationSetsTheProductMaskAndRefreshesTheParameters) {
  QStringList refreshed;
  // Each refresh appends the tables it names, so the list also counts the activations: one entry
  // after the opening, two after the return.
  Ambiente::SetLocalCacheRefresh([&](const QStringList& tables) { refreshed += tables; });
  // Set before the opening, because the activation is what copies the mask to the fields.
  setProductMask("99.99.999;0;_");
  openAs("ADMIN");
  EXPECT_EQ(s().cdsItensCDARVPROD->EditMask, "99.99.999;0;_");
  EXPECT_EQ(s().qryInsereItens.FieldByName("CDPRODSOLISUP")->Field().EditMask, "99.99.999;0;_");
  EXPECT_EQ(refreshed, QStringList{"PARGERALRQM"});

  // Another form comes to the front, so that the screen can be activated again without being
  // created again.
  TForm other("frmOutra");
  other.Show();
  // A different mask between the two activations: finding it on the field afterwards proves it is
  // read each time and not kept from the creation.
  setProductMask("9999;0;_");
  s().Activate();  // back to the screen: no filter this time
  EXPECT_EQ(s().cdsItensCDARVPROD->EditMask, "9999;0;_");
  EXPECT_EQ(refreshed, (QStringList{"PARGERALRQM", "PARGERALRQM"}));
  EXPECT_FALSE(boEntraGrid);
}

TEST_F(ScreenLifecycleTest, TheFilterButtonMenuEntryAndShortCutOpenTheSameDialog) {
  openAs("ADMIN");
  // Each way of opening is wrapped as a function returning whether the action went through, so one
  // loop body serves the button, the menu entry and the shortcut.
  for (const auto& open : std::initializer_list<std::function<bool()>>{
           [&] { return s().sbtFiltro->UserClick(); }, [&] { return s().mnuFiltro->UserClick(); },
           [&] { return s().UserShortCut("Ctrl+L"); }}) {
    ui.driveModal("frmFiltroSoliSupri", [](TForm& form) {
      auto& dialog = static_cast<TfrmFiltroSoliSupri&>(form);
      ASSERT_TRUE(dialog.chbPendente->UserCheck(true));
      EXPECT_TRUE(dialog.sbtConfirma->UserClick());
      ASSERT_TRUE(dialog.chbPendente->UserCheck(false));  // reopened as confirmed
    });
    EXPECT_TRUE(open());
  }
  // One query from openAs and one for each of the three confirmed dialogs.
  EXPECT_EQ(network().callCount("GetFiltroSoliSupri"), 4);
}

// The filter opened again from another page: a confirm brings the new list to front, its menu
// entry checked; a cancel leaves the operator where he was.
TEST_F(ScreenLifecycleTest, AConfirmedFilterBringsTheListToFrontFromAnyPage) {
  openAs("ADMIN");
  moveTo("0001", "0000000001");  // with a proposal: the additional-data page asks for it
  // Two pages by two outcomes, the cancel first: it leaves the page in front, so the confirming
  // pass starts from there without selecting it again.
  for (TTabSheet* from : {s().tshFormulario, s().tshDadosAdic}) {
    for (const bool confirm : {false, true}) {
      // True on the first pass for each page, when the list is in front, and false after a cancel.
      if (s().pgcPadrao->ActivePage() != from) {
        ASSERT_TRUE(s().pgcPadrao->UserSelectPage(from));
      }
      // Cleared after the page is selected, since entering the additional-data page asks for the
      // proposal; the zero checked below then speaks of the filter alone.
      network().clearCalls();
      ui.driveModal("frmFiltroSoliSupri", [confirm](TForm& form) {
        auto& dialog = static_cast<TfrmFiltroSoliSupri&>(form);
        EXPECT_TRUE(confirm ? dialog.sbtConfirma->UserClick() : dialog.sbtCancela->UserClick());
      });
      ASSERT_TRUE(s().UserShortCut("Ctrl+L"));
      const std::string step = from->Name().toStdString() + (confirm ? " confirmed" : " cancelled");
      EXPECT_EQ(s().pgcPadrao->ActivePage(), confirm ? s().tshFolhaDados : from) << step;
      EXPECT_EQ(s().mnuFolhaDados->Checked(), confirm) << step;
      // With the two checks around it, this shows that just one of the three menu entries is
      // checked after every step.
      EXPECT_EQ(s().mnuFormulario->Checked(), !confirm && from == s().tshFormulario) << step;
      EXPECT_EQ(s().mnuDadosAdic->Checked(), !confirm && from == s().tshDadosAdic) << step;
      EXPECT_EQ(network().callCount("getProposta"), 0) << step;
    }
  }
}

TEST_F(ScreenLifecycleTest, TheAdditionalDataPageShowsTheProposalsServiceName) {
  openAs("ADMIN");
  moveTo("0001", "0000000001");  // with a proposal
  // Drops the calls made by the move, so that the whole call list can be compared below.
  network().clearCalls();
  ASSERT_TRUE(s().mnuDadosAdic->UserClick());
  EXPECT_EQ(s().pgcPadrao->ActivePage(), s().tshDadosAdic);
  EXPECT_TRUE(s().mnuDadosAdic->Checked());
  EXPECT_FALSE(s().mnuFormulario->Checked());
  // Comparing the full list, not a count, also shows that entering the page fetches no lines
  // again.
  EXPECT_EQ(network().calls(), QStringList{"getProposta"});
  EXPECT_FALSE(s().dbeNmProposta->Text().isEmpty());

  moveTo("0001", "0000000003");  // without one: cleared, nothing asked
  network().clearCalls();
  // Leaves the page and comes back, so that its entry runs for the new request after the calls
  // were cleared.
  ASSERT_TRUE(s().pgcPadrao->UserSelectPage(s().tshFormulario));
  ASSERT_TRUE(s().pgcPadrao->UserSelectPage(s().tshDadosAdic));
  EXPECT_EQ(s().dbeNmProposta->Text(), "");
  EXPECT_EQ(network().callCount("getProposta"), 0);
}

// The fetch belongs to the move: when it fails, the click reports false and the lines already
// shown stay.
TEST_F(ScreenLifecycleTest, ARefusedLinesFetchKeepsTheLinesAndStopsTheMove) {
  openAs("ADMIN");
  const int lines = s().cdsItens->RecordCount();
  // Refused only now, after the opening has loaded the lines that must survive.
  network().refuse("getItens");
  ui.expectError(QString("O servidor de aplicação 127.0.0.1:%1 respondeu com o estado HTTP 503.")
                     .arg(network().port()));
  EXPECT_FALSE(s().dbnPadrao->UserClick(nbNext));
  EXPECT_EQ(s().cdsItens->RecordCount(), lines);
}

TEST_F(ScreenLifecycleTest, TheBranchModeLocksTheRequestingBranchAtCreation) {
  for (const bool locked : {true, false}) {
    signIn("ADMIN", "0001", locked);
    // A cancelled filter is enough, as the colour depends on the creation and not on any request
    // listed.
    ui.driveModal("frmFiltroSoliSupri", [](TForm& form) {
      EXPECT_TRUE(static_cast<TfrmFiltroSoliSupri&>(form).sbtCancela->UserClick());
    });
    openScreen();
    EXPECT_EQ(s().dbeCdFiliSolicitante->Color(), locked ? clBtnFace : clInfoBk);
    // Without this the second pass would get the existing form back, still coloured for the first
    // mode, and its scripted filter would not open.
    resetPackageState();
  }
}

}  // namespace
}  // namespace rqm::harness
