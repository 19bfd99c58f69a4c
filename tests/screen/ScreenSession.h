// What most screen tests start from: an operator opens the screen and answers its first filter.
#pragma once

#include "filter/TfrmFiltroSoliSupri.h"
#include "screen/TfrmSoliSupri.h"
#include "tests/harness/ScreenTest.h"

namespace rqm::harness {

class ScreenSession : public ScreenTest {
 protected:
  // Opens the screen as `operatorCode`, confirming the filter as it opens (all types, all
  // suppliers, the month before the processing date, no situation box) or closing it.
  void openAs(const QString& operatorCode, bool confirmFilter = true) {
    signIn(operatorCode);
    ui.driveModal("frmFiltroSoliSupri", [confirmFilter](TForm& form) {
      auto& dialog = static_cast<TfrmFiltroSoliSupri&>(form);
      if (confirmFilter)
        EXPECT_TRUE(dialog.sbtConfirma->UserClick());
      else
        EXPECT_TRUE(dialog.sbtCancela->UserClick());
    });
    openScreen();
    ASSERT_NE(screen(), nullptr);
  }
  TfrmSoliSupri& s() { return *screen(); }
  // Makes the request with this key current, as a person moving in the list does.
  void moveTo(const QString& branch, const QString& number) {
    ASSERT_TRUE(s().Dispatch([&] {
      s().cdsSoliSupri->Locate({"CDFILISOLI", "NRSOLISUPRI"}, {branch, number}, true);
    }));
    ASSERT_EQ(s().cdsSoliSupriNRSOLISUPRI->AsString(), number);
  }
};

}  // namespace rqm::harness
