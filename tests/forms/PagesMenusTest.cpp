// Pages, menus, short cuts, check boxes and radio buttons.
#include "host/data/Exceptions.h"
#include "host/forms/Menus.h"
#include "host/forms/TAction.h"
#include "host/forms/TCheckBox.h"
#include "host/forms/TEdit.h"
#include "host/forms/TForm.h"
#include "host/forms/TPageControl.h"
#include "host/forms/TPanel.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Checks how pages, menus, actions and choice controls react to code and to a person, which is not
// always the same. The pages fixture puts an edit on the first of two sheets and records the name
// of the active page whenever the page control reports a change. The menu, action and choice tests
// build their own form, and those that click install a scripted user interface first.
class PagesTest : public rqm::test::ScriptedUiTest {
 protected:
  PagesTest() : form("frm") {
    pages = form.Create<TPageControl>("pgcPadrao");
    // The sheet created first becomes the active page; the disabled page test relies on this
    // without choosing a page.
    list = form.Create<TTabSheet>("tshFolhaDados", static_cast<TWinControl*>(pages));
    record = form.Create<TTabSheet>("tshFormulario", static_cast<TWinControl*>(pages));
    edit = form.Create<TEdit>("edt", static_cast<TWinControl*>(list));
    pages->OnChange = [this](TObject*) { changes << pages->ActivePage()->Name(); };
  }
  TForm form;
  TPageControl* pages;
  TTabSheet* list;
  TTabSheet* record;
  TEdit* edit;
  QStringList changes;
};

// SetActivePage switches silently, while a person's choice raises OnChange. Choosing the page that
// is already active returns false and raises nothing.
TEST_F(PagesTest, PageFromCodeRaisesNoChangeAPersonsChoiceDoes) {
  pages->SetActivePage(record);
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_TRUE(pages->UserSelectPage(list));
  EXPECT_EQ(changes, QStringList{"tshFolhaDados"});
  EXPECT_FALSE(pages->UserSelectPage(list));  // already there
}

TEST_F(PagesTest, ADisabledPageCannotBeChosen) {
  record->SetEnabled(false);
  EXPECT_FALSE(pages->UserSelectPage(record));
  EXPECT_EQ(pages->ActivePage(), list);
}

// The focused control is left before the page changes. Its exception is shown as an error, and the
// page stays without a change event.
TEST_F(PagesTest, ThePageStaysWhenTheFocusedControlRefusesToBeLeft) {
  edit->OnExit = [](TObject*) { throw Exception("Filial não cadastrada."); };
  ASSERT_TRUE(edit->UserFocus());
  ui.expectError("Filial não cadastrada.");
  EXPECT_FALSE(pages->UserSelectPage(record));
  EXPECT_EQ(pages->ActivePage(), list);
  EXPECT_TRUE(changes.isEmpty());
}

TEST_F(PagesTest, HidingThePageOfTheFocusedControlDropsTheFocus) {
  ASSERT_TRUE(edit->UserFocus());
  // A change from code does not ask the edit for permission: the page is hidden and the form is
  // left with no focused control.
  pages->SetActivePage(record);
  EXPECT_EQ(form.FocusedControl(), nullptr);
  EXPECT_FALSE(edit->Showing());
}

TEST(MenuTest, ShortCutsClickTheEnabledItemThatCarriesThem) {
  rqm::ScriptedUserInterface ui;
  // The interface is declared before the scope, so the scope ends first and never refers to a
  // destroyed interface.
  rqm::UserInterfaceScope scope(ui);
  TForm form("frm");
  auto* menu = form.Create<TMainMenu>("mnuMenu");
  form.SetMenu(menu);
  auto* top = form.Create<TMenuItem>("mnuManutencao", menu);
  auto* filter = form.Create<TMenuItem>("mnuFiltro", top);
  filter->SetCaption("Filtro");
  filter->SetShortCut("Ctrl+L");
  int clicks = 0;
  filter->OnClick = [&](TObject*) { ++clicks; };
  // Short cuts are compared without regard to case: "ctrl+l" finds "Ctrl+L".
  EXPECT_TRUE(form.UserShortCut("ctrl+l"));
  EXPECT_EQ(clicks, 1);
  // Disabling the parent item blocks the child for the short cut and for a direct click, although
  // the child itself stays enabled.
  top->SetEnabled(false);
  EXPECT_FALSE(form.UserShortCut("Ctrl+L"));
  EXPECT_FALSE(filter->UserClick());
  EXPECT_EQ(clicks, 1);
  // This item is created without a parent and attached by Insert, which moves the filter item from
  // index 0 to 1.
  auto* extra = form.Create<TMenuItem>("mnuExtra");
  top->Insert(0, extra);
  EXPECT_EQ(top->IndexOf(extra), 0);
  EXPECT_EQ(top->IndexOf(filter), 1);
}

TEST(ActionTest, RunsOnlyWhenEnabled) {
  TForm form("frm");
  auto* action = form.Create<TAction>("ActionDeleta");
  int runs = 0;
  action->OnExecute = [&](TObject*) { ++runs; };
  EXPECT_TRUE(action->Execute());
  action->Enabled = false;
  // Execute reports whether the handler ran, so the count stays at 1.
  EXPECT_FALSE(action->Execute());
  EXPECT_EQ(runs, 1);
}

TEST(ChoiceTest, BoxesAndRadiosRaiseOnClickFromCodeAndByAPerson) {
  rqm::ScriptedUserInterface ui;
  rqm::UserInterfaceScope scope(ui);
  TForm form("frm");
  auto* group = form.Create<TGroupBox>("grbTipoSup");
  auto* all = form.Create<TRadioButton>("rbtTipoSupTds", static_cast<TWinControl*>(group));
  auto* some = form.Create<TRadioButton>("rbtTipoSupList", static_cast<TWinControl*>(group));
  auto* box = form.Create<TCheckBox>("chbPendente");
  QStringList clicks;
  // The control is captured by value because the loop variable is gone when the handler runs.
  for (TControl* c : QList<TControl*>{all, some, box})
    c->OnClick = [&clicks, c](TObject*) { clicks << c->Name(); };
  all->SetChecked(true);
  box->SetChecked(true);
  // Setting the state it already has raises no click, so the box appears once for these two lines.
  box->SetChecked(true);
  // Choosing one radio button clears the other in its group, and the cleared one raises no click
  // of its own.
  EXPECT_TRUE(some->UserClick());
  EXPECT_FALSE(all->Checked());
  EXPECT_TRUE(box->UserCheck(false));
  EXPECT_EQ(clicks, (QStringList{"rbtTipoSupTds", "chbPendente", "rbtTipoSupList", "chbPendente"}));
  EXPECT_EQ(form.FocusedControl(), box);
}

}  // namespace
