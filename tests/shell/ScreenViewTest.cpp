// The real screen and its filter dialog in the Qt view, against the application server and the
// demo database: the widgets agree with the forms through an operator's session, and the
// session itself is made of keys and clicks on the widgets.
#include <QTabBar>
#include <QTabWidget>

#include "shell/FormView.h"
#include "shell/GridView.h"
#include "shell/OffThreadCalls.h"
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

}  // namespace
