// The real screen and its filter dialog in the Qt view, against the application server and the
// demo database: the widgets agree with the forms through an operator's session, and the
// session itself is made of keys and clicks on the widgets.
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <deque>

#include "filter/Cli_Rqm00501.h"
#include "shell/FormView.h"
#include "shell/GridView.h"
#include "shell/OffThreadCalls.h"
#include "shell/QtUserInterface.h"
#include "shell/SearchDialog.h"
#include "tests/screen/ScreenSession.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/ViewAgreement.h"

namespace {

using rqm::shell::FormView;
using rqm::shell::GridWidget;
using rqm::test::settle;

class ScreenViewTest : public rqm::harness::ScreenSession {
 protected:
  ScreenViewTest() {
    rqm::test::qtApplication();
    rqm::shell::installOffThreadCalls();
  }
  ~ScreenViewTest() override { rqm::shell::removeOffThreadCalls(); }

  static std::unique_ptr<FormView> showView(TForm& form) {
    auto view = std::make_unique<FormView>(form);
    view->resize(980, 620);
    view->show();
    QApplication::setActiveWindow(view.get());
    settle();
    view->applyModelFocus();
    settle();
    return view;
  }
};

TEST_F(ScreenViewTest, AnOperatorChangesARequestWithKeysAndClicksOnTheWidgets) {
  signIn("ADMIN");
  ui.driveModal("frmFiltroSoliSupri", [](TForm& form) {
    auto& dialog = static_cast<TfrmFiltroSoliSupri&>(form);
    auto view = showView(dialog);
    rqm::test::expectViewAgrees(*view, dialog);
    EXPECT_TRUE(view->grab().save(rqm::test::screenshotDir() + "/screen-filter.png"));
    QTest::mouseClick(view->widgetOf(dialog.sbtConfirma), Qt::LeftButton);
  });
  openScreen();
  ASSERT_NE(screen(), nullptr);
  auto view = showView(s());
  rqm::test::expectViewAgrees(*view, s());
  ASSERT_GT(s().cdsSoliSupri->RecordCount(), 1);
  EXPECT_TRUE(view->grab().save(rqm::test::screenshotDir() + "/screen-list.png"));

  // Ctrl+L on the desktop opens the filter again, as its button does.
  bool filterShown = false;
  ui.driveModal("frmFiltroSoliSupri", [&](TForm& form) {
    filterShown = true;
    EXPECT_TRUE(static_cast<TfrmFiltroSoliSupri&>(form).sbtConfirma->UserClick());
  });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
  settle();
  EXPECT_TRUE(filterShown);

  // The operator clicks the first request in the list, then the form page's tab.
  auto* list = dynamic_cast<GridWidget*>(view->widgetOf(s().dbgPadrao));
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(0, 2).center());
  settle();
  EXPECT_EQ(s().cdsSoliSupri->RecNo(), 1);
  auto* pages = qobject_cast<QTabWidget*>(view->widgetOf(s().pgcPadrao));
  QTabBar* tabs = pages->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {},
                    tabs->tabRect(s().tshFormulario->PageIndex()).center());
  settle();
  ASSERT_EQ(s().pgcPadrao->ActivePage(), s().tshFormulario);
  rqm::test::expectViewAgrees(*view, s());
  EXPECT_TRUE(view->grab().save(rqm::test::screenshotDir() + "/screen-form.png"));

  // Alterar, a word more in the observations, Ctrl+G.
  QTest::mouseClick(view->widgetOf(s().sbtAlterar), Qt::LeftButton);
  QWidget* memo = view->widgetOf(s().mmoObservacao);
  QTest::mouseClick(static_cast<QPlainTextEdit*>(memo)->viewport(), Qt::LeftButton);
  settle();
  QTest::keyClick(memo, Qt::Key_End);
  QTest::keyClicks(memo, " Revisada.");
  settle();
  rqm::test::expectViewAgrees(*view, s());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  settle();
  EXPECT_EQ(s().cdsSoliSupri->State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(s().cdsSoliSupriDSOBSSOLISUP->AsString().endsWith(" Revisada."))
      << s().cdsSoliSupriDSOBSSOLISUP->AsString().toStdString();
  rqm::test::expectViewAgrees(*view, s());
  view.reset();
}

// The filter dialog and its search on the desktop's own dialogs, used with the mouse and the
// keyboard only: the operator lists the requests of one supply type.
TEST_F(ScreenViewTest, TheFilterAndItsSearchWorkOnTheDesktopsDialogs) {
  signIn("ADMIN");
  rqm::shell::QtUserInterface desktop;
  rqm::UserInterfaceScope scope(desktop);
  std::deque<std::function<void(QDialog&)>> steps;
  desktop.onDialogShown = [&](QDialog& dialog) {
    ASSERT_FALSE(steps.empty()) << "unexpected dialog " << dialog.objectName().toStdString();
    auto step = std::move(steps.front());
    steps.pop_front();
    step(dialog);
  };
  steps.push_back([&](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), "frmFiltroSoliSupri");
    auto* filter = frmFiltroSoliSupri;
    FormView* view = desktop.viewOf(*filter);
    ASSERT_NE(view, nullptr);
    auto* lista = qobject_cast<QRadioButton*>(view->widgetOf(filter->rbtTipoSupList));
    QTest::mouseClick(lista, Qt::LeftButton, {}, QPoint(8, lista->height() / 2));
    settle();
    ASSERT_TRUE(view->widgetOf(filter->btnPesqTipoSup)->isEnabled());
    QTest::mouseClick(view->widgetOf(filter->btnPesqTipoSup), Qt::LeftButton);  // the pick below
    settle();
    QTest::mouseClick(view->widgetOf(filter->sbtConfirma), Qt::LeftButton);
  });
  steps.push_back([&](QDialog& dialog) {
    auto& pick = static_cast<rqm::shell::SearchDialog&>(dialog);
    QTest::keyClicks(pick.filterEdit(), "viagem");
    EXPECT_EQ(pick.visibleRowCount(), 1);
    QTest::keyClick(pick.filterEdit(), Qt::Key_Space);
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
  });
  openScreen();
  ASSERT_NE(screen(), nullptr);
  EXPECT_TRUE(steps.empty());
  ASSERT_GT(s().cdsSoliSupri->RecordCount(), 0);
  for (s().cdsSoliSupri->First(); !s().cdsSoliSupri->Eof(); s().cdsSoliSupri->Next())
    EXPECT_EQ(s().cdsSoliSupri->FieldByName("CDTIPOSUPRI")->AsString(), "001");
  desktop.onDialogShown = nullptr;
}

}  // namespace
