// The keyboard conventions both views share (shell/keys), on a small headless form: which
// button Enter, Escape and Alt with a letter press, which page the page keys go to, which
// controls keep Tab for themselves.
#include <gtest/gtest.h>

#include "host/forms/Captions.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TDBGrid.h"
#include "host/forms/TEdit.h"
#include "host/forms/TForm.h"
#include "host/forms/TPageControl.h"
#include "shell/keys/DialogKeys.h"
#include "shell/keys/PageKeys.h"

namespace {

using rqm::keyboard::DialogKey;

TEST(Keys, TheMarkedLetterStandsWhereTheCaptionReadsIt) {
  const struct {
    const char* caption;
    qsizetype at;
  } cases[] = {{"&Dados", 0},  {"F&ormulário", 1}, {"A && B", -1},
               {"A && &B", 4}, {"Sem marca", -1},  {"fim&", -1}};
  for (const auto& c : cases)
    EXPECT_EQ(rqm::acceleratorAt(QString::fromUtf8(c.caption)), c.at) << c.caption;
}

TEST(Keys, EnterAndEscapePressTheShownDefaultAndCancelButtons) {
  TForm form("frm");
  auto* ok = form.Create<TButtonFlat>("btnOk");
  ok->Default = true;
  ok->SetCaption("&Confirmar");
  auto* cancel = form.Create<TButtonFlat>("btnCancel");
  cancel->Cancel = true;
  cancel->SetCaption("C&ancelar");
  form.Create<TButtonFlat>("btnAB")->SetCaption("A&&B");
  const DialogKey enter = rqm::keyboard::dialogKeyOf(form, true);
  EXPECT_EQ(enter.outcome, DialogKey::Outcome::Press);
  EXPECT_EQ(enter.button, ok);
  EXPECT_EQ(rqm::keyboard::dialogKeyOf(form, false).button, cancel);
  // A default button out of sight or disabled takes the key and does nothing.
  ok->SetEnabled(false);
  EXPECT_EQ(rqm::keyboard::dialogKeyOf(form, true).outcome, DialogKey::Outcome::Swallowed);
  // Alt and a letter: the shown, enabled button that marks it; "&&" marks nothing.
  EXPECT_EQ(rqm::keyboard::buttonMarked(form, 'c'), nullptr) << "btnOk is disabled";
  EXPECT_EQ(rqm::keyboard::buttonMarked(form, 'A'), cancel);
  EXPECT_EQ(rqm::keyboard::buttonMarked(form, 'b'), nullptr);
  // A form that is not modal and has no cancel button lets Escape go on.
  TForm plain("frmPlain");
  EXPECT_FALSE(rqm::keyboard::dialogKeyOf(plain, false).taken());
}

TEST(Keys, PageKeysGoRoundTheShownEnabledPages) {
  TForm form("frm");
  auto* pages = form.Create<TPageControl>("pgc");
  auto* first = form.Create<TTabSheet>("tsh1", pages);
  auto* second = form.Create<TTabSheet>("tsh2", pages);
  auto* third = form.Create<TTabSheet>("tsh3", pages);
  auto* edit = form.Create<TEdit>("edt", third);
  pages->SetActivePage(first);
  second->SetEnabled(false);
  EXPECT_EQ(rqm::keyboard::nextPage(*pages, 1), third) << "a disabled page is passed over";
  EXPECT_EQ(rqm::keyboard::nextPage(*pages, -1), third) << "round the start";
  third->SetTabVisible(false);
  EXPECT_EQ(rqm::keyboard::nextPage(*pages, 1), nullptr);
  third->SetTabVisible(true);
  EXPECT_EQ(rqm::keyboard::pagesFor(form, edit), pages);
  EXPECT_EQ(rqm::keyboard::pagesFor(form, nullptr), pages);
  // Chosen by key with the focus nowhere: the new page's first control takes it.
  ASSERT_TRUE(rqm::keyboard::selectPageByKey(form, *pages, *third));
  EXPECT_EQ(pages->ActivePage(), third);
  EXPECT_EQ(form.FocusedControl(), edit);
}

TEST(Keys, GridsWithCellsAndMemosKeepTabForThemselves) {
  TForm form("frm");
  auto* grid = form.Create<TDBGrid>("dbg");
  EXPECT_TRUE(rqm::keyboard::usesTab(*grid));
  grid->SetOptions(grid->Options() | dgRowSelect);
  EXPECT_FALSE(rqm::keyboard::usesTab(*grid)) << "a grid of whole rows has no cells to go through";
  EXPECT_TRUE(rqm::keyboard::usesTab(*form.Create<TMemo>("mmo")));
  EXPECT_FALSE(rqm::keyboard::usesTab(*form.Create<TEdit>("edt")));
}

}  // namespace
