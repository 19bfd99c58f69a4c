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
#include "shell/LoginDialog.h"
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

// The row of the list whose situation shows `text`, or -1.
int rowOfSituation(const TDBGrid& list, const QString& text) {
  for (int row = 0; row < list.RowCount(); ++row)
    if (list.CellText(row, 0) == text) return row;
  return -1;
}

// The darkest and the lightest grey level of a part of an image.
std::pair<int, int> greyRange(const QImage& image, const QRect& part) {
  int darkest = 255, lightest = 0;
  for (int y = part.top(); y <= part.bottom(); ++y)
    for (int x = part.left(); x <= part.right(); ++x) {
      const int level = qGray(image.pixel(x, y));
      darkest = qMin(darkest, level);
      lightest = qMax(lightest, level);
    }
  return {darkest, lightest};
}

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

  // The list with the focus: the lamps are the screen's bitmaps, a concluded row is grey, and
  // the last column reaches the grid's right edge.
  auto* listGrid = dynamic_cast<GridWidget*>(view->widgetOf(s().dbgPadrao));
  ASSERT_NE(listGrid, nullptr);
  ASSERT_TRUE(listGrid->hasFocus());
  view->resize(1200, 620);  // room past the columns as declared
  settle();
  const QImage painted = listGrid->viewport()->grab().toImage();
  const int pending = rowOfSituation(*s().dbgPadrao, QStringLiteral("Pendente"));
  const int concluded = rowOfSituation(*s().dbgPadrao, QStringLiteral("Concluída"));
  ASSERT_GE(pending, 0);
  ASSERT_GE(concluded, 0);
  EXPECT_EQ(painted.pixelColor(listGrid->cellRect(pending, 0).center() + QPoint(1, 1)),
            QColor(Qt::yellow));
  const auto [darkest, lightest] =
      greyRange(painted, listGrid->cellRect(concluded, 3).adjusted(1, 1, -2, -2));
  EXPECT_GE(darkest, 100) << "the concluded row's text is grey, not black";
  EXPECT_LT(darkest, 200) << "the concluded row shows its text";
  const QRect lastCell = listGrid->cellRect(concluded, s().dbgPadrao->ColumnCount() - 1);
  EXPECT_GE(lastCell.right() + 1, listGrid->viewport()->width()) << "the last column stretches";
  EXPECT_LE(lastCell.right() + 1, listGrid->viewport()->width() + 1);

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

// Clicks a widget, types into it and leaves it with Tab, as an operator fills a field.
void typeIntoWidget(QWidget* widget, const QString& text) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton);
  settle();
  ASSERT_EQ(QApplication::focusWidget(), widget);
  QTest::keyClicks(widget, text);
  QTest::keyClick(widget, Qt::Key_Tab);
  settle();
}

// A new request made with the keyboard and the mouse alone: Incluir, the header, one line typed
// into the item grid, Ctrl+G; the list shows it, and shows it again after a new filter.
TEST_F(ScreenViewTest, AnOperatorCreatesARequestAndFindsItAgainWithKeysAndClicks) {
  setProductMask("99.99.999;0;_");
  signIn("ADMIN");
  const auto confirmFilter = [](TForm& form) {
    auto& dialog = static_cast<TfrmFiltroSoliSupri&>(form);
    auto view = showView(dialog);
    QTest::mouseClick(view->widgetOf(dialog.sbtConfirma), Qt::LeftButton);
  };
  ui.driveModal("frmFiltroSoliSupri", confirmFilter);
  openScreen();
  ASSERT_NE(screen(), nullptr);
  auto view = showView(s());
  const int storedBefore =
      database().scalar(QStringLiteral("SELECT COUNT(*) FROM SOLISUPRI")).toInt();

  QTest::mouseClick(view->widgetOf(s().sbtIncluir), Qt::LeftButton);
  settle();
  ASSERT_EQ(s().cdsSoliSupri->State(), TDataSetState::dsInsert);
  ASSERT_EQ(s().pgcPadrao->ActivePage(), s().tshFormulario);
  EXPECT_EQ(s().cdsSoliSupriCDFILAPROVSOLI->AsString(), "0001");  // the requested branch's default
  typeIntoWidget(view->widgetOf(s().dbeCdFiliSolicitante), QStringLiteral("1"));
  typeIntoWidget(view->widgetOf(s().dbeCdTipoSup), QStringLiteral("5"));
  typeIntoWidget(view->widgetOf(s().dbeCdFornecedBene), QStringLiteral("12345678000195"));
  EXPECT_EQ(s().cdsSoliSupriCDFILISOLI->AsString(), "0001");
  EXPECT_EQ(s().cdsSoliSupriCDTIPOSUPRI->AsString(), "005");
  EXPECT_EQ(s().cdsSoliSupriCDFORNBENEF->AsString(), "F0001");
  rqm::test::expectViewAgrees(*view, s());

  // The item grid: a click on its first cell, Down for the first line, the code through the
  // product mask, Tab to the quantity and the value.
  auto* items = dynamic_cast<GridWidget*>(view->widgetOf(s().dbgItensSol));
  ASSERT_NE(items, nullptr);
  QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->cellRect(0, 0).center());
  settle();
  ASSERT_EQ(QApplication::focusWidget(), items);
  if (s().cdsItens->State() != TDataSetState::dsInsert) QTest::keyClick(items, Qt::Key_Down);
  ASSERT_EQ(s().cdsItens->State(), TDataSetState::dsInsert);
  QTest::keyClicks(items, "0101001");
  QTest::keyClick(items, Qt::Key_Tab);
  settle();
  EXPECT_EQ(s().cdsItensNMPRODUTO->AsString(), "Passagem aérea");
  while (s().dbgItensSol->SelectedField() != s().cdsItensQTPRODSOLISUP &&
         s().dbgItensSol->SelectedIndex() + 1 < s().dbgItensSol->ColumnCount())
    QTest::keyClick(items, Qt::Key_Tab);
  ASSERT_EQ(s().dbgItensSol->SelectedField(), s().cdsItensQTPRODSOLISUP);
  QTest::keyClicks(items, "2");
  QTest::keyClick(items, Qt::Key_Tab);
  ASSERT_EQ(s().dbgItensSol->SelectedField(), s().cdsItensVRITEMSOLISUP);
  QTest::keyClicks(items, "120");
  QTest::keyClick(items, Qt::Key_Tab);
  settle();
  rqm::test::expectViewAgrees(*view, s());

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  settle();
  ASSERT_EQ(s().cdsSoliSupri->State(), TDataSetState::dsBrowse);
  ASSERT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM SOLISUPRI")).toInt(),
            storedBefore + 1);
  const QString number =
      database().scalar(QStringLiteral("SELECT MAX(NRSOLISUPRI) FROM SOLISUPRI")).toString();
  EXPECT_EQ(s().cdsSoliSupriNRSOLISUPRI->AsString(), number);
  EXPECT_EQ(database()
                .scalar(QStringLiteral("SELECT QTPRODSOLISUP * 1000 + VRITEMSOLISUP FROM "
                                       "ITEMSOLISUPRI WHERE NRSOLISUPRI = ?"),
                        {number})
                .toDouble(),
            2120.0);  // one line: 2 at 120
  rqm::test::expectViewAgrees(*view, s());

  // Ctrl+L and the filter again: the request is in the new list.
  ui.driveModal("frmFiltroSoliSupri", confirmFilter);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
  settle();
  // The operator shows the list page and walks the list with Down from its first row until
  // the new request.
  auto* pages = qobject_cast<QTabWidget*>(view->widgetOf(s().pgcPadrao));
  ASSERT_NE(pages, nullptr);
  QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                    pages->tabBar()->tabRect(s().tshFolhaDados->PageIndex()).center());
  settle();
  ASSERT_EQ(s().pgcPadrao->ActivePage(), s().tshFolhaDados);
  auto* list = dynamic_cast<GridWidget*>(view->widgetOf(s().dbgPadrao));
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(0, 2).center());
  settle();
  for (int row = 0;
       row < s().dbgPadrao->RowCount() && s().cdsSoliSupriNRSOLISUPRI->AsString() != number; ++row)
    QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(s().cdsSoliSupriNRSOLISUPRI->AsString(), number);
  EXPECT_EQ(s().cdsSoliSupriNMTIPOSUPRI->AsString(),
            s().dbgPadrao->CellText(s().dbgPadrao->Row(), 3));
  view.reset();
}

// A type with default lines: leaving the type field brings its three products, and the
// operator gives each a quantity in the grid with clicks and keys before Ctrl+G.
TEST_F(ScreenViewTest, AnOperatorCreatesARequestFromATypesDefaultLines) {
  signIn("ADMIN");
  ui.driveModal("frmFiltroSoliSupri", [](TForm& form) {
    EXPECT_TRUE(static_cast<TfrmFiltroSoliSupri&>(form).sbtConfirma->UserClick());
  });
  openScreen();
  ASSERT_NE(screen(), nullptr);
  auto view = showView(s());
  QTest::mouseClick(view->widgetOf(s().sbtIncluir), Qt::LeftButton);
  settle();
  typeIntoWidget(view->widgetOf(s().dbeCdFiliSolicitante), QStringLiteral("1"));
  typeIntoWidget(view->widgetOf(s().dbeCdTipoSup), QStringLiteral("1"));
  typeIntoWidget(view->widgetOf(s().dbeCdFornecedBene), QStringLiteral("12345678000195"));
  ASSERT_EQ(s().cdsItens->RecordCount(), 3);

  auto* items = dynamic_cast<GridWidget*>(view->widgetOf(s().dbgItensSol));
  ASSERT_NE(items, nullptr);
  constexpr int quantity = 3;  // the grid's "Quantidade" column
  ASSERT_EQ(s().dbgItensSol->Columns(quantity).Field(), s().cdsItensQTPRODSOLISUP);
  for (int row = 0; row < 3; ++row) {
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                      items->cellRect(row, quantity).center());
    settle();
    ASSERT_EQ(s().dbgItensSol->SelectedField(), s().cdsItensQTPRODSOLISUP) << row;
    QTest::keyClicks(items, QString::number(row + 1));
    QTest::keyClick(items, Qt::Key_Tab);
    settle();
  }
  rqm::test::expectViewAgrees(*view, s());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  settle();
  ASSERT_EQ(s().cdsSoliSupri->State(), TDataSetState::dsBrowse);
  const QString number = s().cdsSoliSupriNRSOLISUPRI->AsString();
  EXPECT_EQ(database()
                .scalar(QStringLiteral("SELECT SUM(QTPRODSOLISUP) FROM ITEMSOLISUPRI "
                                       "WHERE CDFILISOLI = '0001' AND NRSOLISUPRI = ?"),
                        {number})
                .toInt(),
            1 + 2 + 3);
  EXPECT_EQ(database()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMSOLISUPRI "
                                       "WHERE CDFILISOLI = '0001' AND NRSOLISUPRI = ?"),
                        {number})
                .toInt(),
            3);
  view.reset();
}

// What the demo's log-in dialog checks a password with: a sign-in to the application server.
TEST_F(ScreenViewTest, TheLogInsPasswordCheckSignsInToTheServer) {
  const int port = server().port();
  EXPECT_EQ(rqm::shell::signInCheck(QStringLiteral("127.0.0.1"), port, QStringLiteral("ADMIN"),
                                    QStringLiteral("admin-demo")),
            QString());
  const QString refused = rqm::shell::signInCheck(
      QStringLiteral("127.0.0.1"), port, QStringLiteral("ADMIN"), QStringLiteral("ana-demo"));
  EXPECT_FALSE(refused.isEmpty());
  EXPECT_TRUE(refused.contains(QStringLiteral("ADMIN"))) << refused.toStdString();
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
