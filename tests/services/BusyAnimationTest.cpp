// The busy animation and the screen cursor are hidden and restored on every way out.
#include "host/data/Exceptions.h"
#include "host/services/Screen.h"
#include "host/services/Showavi.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

using Kind = rqm::ScriptedUserInterface::Kind;

// The animation is switched on and off through static calls, so a test that ends early could leave
// it showing for the next one. The destructor hides it whatever the outcome.
class BusyAnimationTest : public rqm::test::ScriptedUiTest {
 protected:
  ~BusyAnimationTest() override { Showavi::DeactiveShowAvi(); }
};

// Showing twice and hiding twice leaves one BusyOn and one BusyOff record: a repeat does not reach
// the user interface.
TEST_F(BusyAnimationTest, ShowAndHidePairAndRepeatsChangeNothing) {
  Showavi::ActiveShowAvi(nullptr, 1);
  Showavi::ActiveShowAvi(nullptr, 1);
  EXPECT_TRUE(ui.busyShown());
  Showavi::DeactiveShowAvi();
  Showavi::DeactiveShowAvi();
  EXPECT_FALSE(ui.busyShown());
  EXPECT_EQ(ui.shownTexts(Kind::BusyOn).size(), 1);
  EXPECT_EQ(ui.shownTexts(Kind::BusyOff).size(), 1);
}

enum class WayOut { Normal, Failure, Abort, EarlyHide };

class BusyWayOutTest : public BusyAnimationTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(BusyWayOutTest, TheGuardHidesTheAnimationAndRestoresTheCursor) {
  // The guards live inside this lambda so that their destructors have run, by return or by
  // unwinding, before the checks below.
  auto run = [] {
    rqm::HourGlass hourGlass;
    rqm::BusyAnimation busy;
    switch (GetParam()) {
      case WayOut::Normal:
        return;
      case WayOut::Failure:
        throw Exception("Servidor indisponível.");
      case WayOut::Abort:
        throw EAbort();
      case WayOut::EarlyHide:
        // The guard's destructor still runs after this explicit hide; the single BusyOff expected
        // below shows that it does not hide a second time.
        busy.hide();
        return;
    }
  };
  // One handler takes both the Exception and the EAbort, so all four ways out reach the same
  // checks.
  try {
    run();
  } catch (const Exception&) {
  }
  EXPECT_FALSE(ui.busyShown());
  EXPECT_FALSE(Showavi::Ativa());
  EXPECT_EQ(ui.cursor(), TCursor::crDefault);
  EXPECT_EQ(Screen()->Cursor(), TCursor::crDefault);
  EXPECT_EQ(ui.shownTexts(Kind::BusyOff).size(), 1);
  // The cursor changes exactly twice, to the hourglass and back, in that order.
  EXPECT_EQ(ui.shownTexts(Kind::Cursor), (QStringList{"hourglass", "default"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, BusyWayOutTest,
                         ::testing::Values(WayOut::Normal, WayOut::Failure, WayOut::Abort,
                                           WayOut::EarlyHide));

}  // namespace
