// The Qt view of the control model: the widgets built from a form agree with the form after a
// session, and a person's keys and clicks on the widgets give what the person-level operations
// give.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "shell/FormView.h"
#include "shell/GridView.h"
#include "shell/ModelStyle.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/ViewAgreement.h"

namespace {

using rqm::shell::FormView;
using rqm::shell::GridWidget;
using rqm::shell::toQColor;
using rqm::test::frmPedido;
using rqm::test::settle;

// Gives every test a fresh form already shown, with a view built on it that is the active window
// and has its focus matched to the model's. The tests act on one side, the form's User operations
// or Qt's key and mouse events, and check the other. settle() stands between an action and a check
// that depends on events still waiting in Qt's queue.
class ViewTest : public rqm::test::ScriptedUiTest {
 protected:
  ViewTest() {
    // Qt needs its application object before the first widget is made, so this precedes the view.
    // The form is shown before the view is built on it, and applyModelFocus comes last, when the
    // window is active and a widget can really hold the keyboard focus.
    rqm::test::qtApplication();
    form = rqm::createForm<frmPedido>();
    form->Show();
    view = std::make_unique<FormView>(*form);
    view->resize(900, 600);
    view->show();
    QApplication::setActiveWindow(view.get());
    settle();
    view->applyModelFocus();
    settle();
  }
  ~ViewTest() override {
    view.reset();  // views go before their forms
    form.reset();
  }

  // Finds the widget that stands for a control and casts it to the type the test expects. A wrong
  // type or no widget is recorded as a failure under the control's name, but null is still
  // returned: gtest's ASSERT macros cannot be used in a function that returns a value.
  template <class W>
  W* widget(const TControl* control) {
    auto* w = dynamic_cast<W*>(view->widgetOf(control));
    EXPECT_NE(w, nullptr) << control->Name().toStdString();
    return w;
  }

  // The qualified name is needed: inside the class the bare name finds this member, which takes no
  // arguments.
  void expectViewAgrees() { rqm::test::expectViewAgrees(*view, *form); }

  // Declared before the view that refers to it. Members are destroyed in reverse order, so the
  // view also goes first when the destructor's body does not run, as when the constructor throws.
  std::unique_ptr<frmPedido> form;
  std::unique_ptr<FormView> view;
};

// Drives the model alone and compares the whole view with it at four points: as built, after an
// entry session, after a refused exit, and after confirming, changing page and altering controls
// from code.
TEST_F(ViewTest, TheWidgetsAgreeWithTheModelAsBuiltAndAfterAScriptedSession) {
  expectViewAgrees();
  ASSERT_TRUE(form->sbtIncluir->UserClick());
  ASSERT_TRUE(form->dbeCdFilial->UserType("1"));
  ASSERT_TRUE(form->mmoObs->UserType("Urgente"));
  ASSERT_TRUE(form->chkUrgente->UserCheck(true));
  ASSERT_TRUE(form->dbrReceber->UserSelect(1));
  ASSERT_TRUE(form->dbcAcerto->UserSelect(0));
  ASSERT_TRUE(form->depData->UserType("18122026"));
  ASSERT_TRUE(form->UserShortCut("Ctrl+L"));
  settle();
  expectViewAgrees();
  EXPECT_EQ(widget<QLineEdit>(form->dbeNmFilial)->text(), "Matriz");
  EXPECT_TRUE(widget<QToolButton>(form->sbtFiltro)->isChecked());

  // The error is announced before the step that raises it, since it comes up inside UserFocus.
  // Typing "9" succeeds; the code is checked only on leaving the field, so it is the move to the
  // memo that returns false.
  ui.expectError("Filial não cadastrada.");
  ASSERT_TRUE(form->dbeCdFilial->UserReplaceText("9"));
  EXPECT_FALSE(form->mmoObs->UserFocus());
  settle();
  expectViewAgrees();

  // A registered code lets the same move to the memo succeed. Branch 2 is what the list's first
  // row shows at the end as "Filial Sul".
  ASSERT_TRUE(form->dbeCdFilial->UserReplaceText("2"));
  ASSERT_TRUE(form->mmoObs->UserFocus());
  ASSERT_TRUE(form->sbtConfirmar->UserClick());
  ASSERT_TRUE(form->pgcPadrao->UserSelectPage(form->tshFolhaDados));
  form->dbeNmFilial->SetVisible(false);
  form->lblFilial->SetEnabled(false);
  settle();
  expectViewAgrees();
  EXPECT_EQ(form->dbgPadrao->CellText(0, 1), "Filial Sul");
}

// The same session twice: once through the person-level operations, once as keys and clicks on
// the widgets.
TEST_F(ViewTest, KeysAndClicksOnTheWidgetsGiveWhatThePersonLevelOperationsGive) {
  // The reference form has no view, so its results come from the model alone. The tab and the
  // carriage return inside its typed texts match the Tab and Return keys pressed on the widgets
  // below.
  auto reference = rqm::createForm<frmPedido>();
  reference->Show();
  ASSERT_TRUE(reference->sbtIncluir->UserClick());
  ASSERT_TRUE(reference->dbeCdFilial->UserType("1x\t"));
  ASSERT_TRUE(reference->mmoObs->UserFocus());
  ASSERT_TRUE(reference->mmoObs->UserType("Ok\r!"));
  ASSERT_TRUE(reference->chkUrgente->UserCheck(true));
  ASSERT_TRUE(reference->dbrReceber->UserSelect(1));
  ASSERT_TRUE(reference->UserShortCut("Ctrl+L"));
  ASSERT_TRUE(reference->UserShortCut("Ctrl+G"));

  QTest::mouseClick(widget<QToolButton>(form->sbtIncluir), Qt::LeftButton);
  QTest::keyClicks(widget<QLineEdit>(form->dbeCdFilial), "1x");
  QTest::keyClick(widget<QLineEdit>(form->dbeCdFilial), Qt::Key_Tab);
  settle();
  // The search button beside the field is the next stop, then the memo.
  EXPECT_EQ(form->FocusedControl(), form->BtnPesqFilial);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  settle();
  EXPECT_EQ(form->FocusedControl(), form->mmoObs);
  QTest::keyClicks(widget<QPlainTextEdit>(form->mmoObs), "Ok");
  QTest::keyClick(widget<QPlainTextEdit>(form->mmoObs), Qt::Key_Return);
  QTest::keyClicks(widget<QPlainTextEdit>(form->mmoObs), "!");
  auto* urgente = widget<QCheckBox>(form->chkUrgente);
  // Clicked 8 pixels from the left, on the box itself: a check box or radio button reacts only
  // over its mark and label, and the centre of a wide widget may lie past both.
  QTest::mouseClick(urgente, Qt::LeftButton, {}, QPoint(8, urgente->height() / 2));
  // Index 1 is the second choice, the one UserSelect(1) takes on the reference form.
  QRadioButton* dinheiro = widget<QGroupBox>(form->dbrReceber)->findChildren<QRadioButton*>()[1];
  QTest::mouseClick(dinheiro, Qt::LeftButton, {}, QPoint(8, dinheiro->height() / 2));
  settle();
  QTest::keyClick(view->focusWidget(), Qt::Key_L, Qt::ControlModifier);
  QTest::keyClick(view->focusWidget(), Qt::Key_G, Qt::ControlModifier);
  settle();

  // Exactly one: a short cut handled both by the menu and by the form would count twice.
  EXPECT_EQ(form->filterClicks, 1);
  EXPECT_EQ(form->cdsPedido->State(), reference->cdsPedido->State());
  EXPECT_EQ(form->cdsPedido->RecordCount(), reference->cdsPedido->RecordCount());
  for (const char* name : {"CDFILIAL", "NMFILIAL", "DSOBS", "IDRECEBER"})
    EXPECT_EQ(form->cdsPedido->FieldByName(name)->AsString(),
              reference->cdsPedido->FieldByName(name)->AsString())
        << name;
  EXPECT_EQ(form->chkUrgente->Checked(), reference->chkUrgente->Checked());
  // Compared by name, because the two forms hold different control objects.
  EXPECT_EQ(form->FocusedControl()->Name(), reference->FocusedControl()->Name());
  expectViewAgrees();
}

// On a click Qt can move its own focus before the model has agreed. When the model refuses, the
// view has to bring the desktop focus back to the field. The text is "0009", not "9": the code is
// filled to four digits even though the exit is refused.
TEST_F(ViewTest, ARefusedExitKeepsTheDesktopFocusWhereTheModelHasIt) {
  QTest::mouseClick(widget<QToolButton>(form->sbtIncluir), Qt::LeftButton);
  QTest::keyClicks(widget<QLineEdit>(form->dbeCdFilial), "9");
  ui.expectError("Filial não cadastrada.");
  // The memo is a scroll area, so its mouse events belong to the viewport and not to the outer
  // widget.
  QTest::mouseClick(widget<QPlainTextEdit>(form->mmoObs)->viewport(), Qt::LeftButton);
  settle();
  EXPECT_EQ(form->FocusedControl(), form->dbeCdFilial);
  EXPECT_EQ(QApplication::focusWidget(), view->widgetOf(form->dbeCdFilial));
  EXPECT_EQ(widget<QLineEdit>(form->dbeCdFilial)->text(), "0009");
}

TEST_F(ViewTest, APageTabChosenOnTheDesktopIsTheModelsChoice) {
  auto* tabs = widget<QTabWidget>(form->pgcPadrao);
  tabs->setCurrentIndex(0);
  settle();
  EXPECT_EQ(form->pgcPadrao->ActivePage(), form->tshFolhaDados);
  // A page that cannot be chosen snaps back.
  form->tshFormulario->SetEnabled(false);
  // Both sides are checked after this: the model must keep its page, and the tab widget, which was
  // told to move to 1, must be back at 0.
  tabs->setCurrentIndex(1);
  settle();
  EXPECT_EQ(form->pgcPadrao->ActivePage(), form->tshFolhaDados);
  EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(ViewTest, TheListGridPaintsOnlyTheRowsItShowsAndFollowsClicksAndKeys) {
  // Codes run from "0000" to "0499". They are the only records, which is why the last one is
  // number 500 further down.
  for (int i = 0; i < 500; ++i) {
    form->cdsPedido->Append();
    form->cdsPedido->FieldByName("CDFILIAL")
        ->SetAsString(QString::number(i).rightJustified(4, '0'));
    form->cdsPedido->FieldByName("NMFILIAL")->SetAsString(QStringLiteral("Filial %1").arg(i));
    form->cdsPedido->Post();
  }
  // Appending leaves the cursor on the last record; going back to the first puts the grid at its
  // top, so that row 3 below is also the fourth record.
  form->cdsPedido->First();
  ASSERT_TRUE(form->pgcPadrao->UserSelectPage(form->tshFolhaDados));
  settle();
  auto* grid = widget<GridWidget>(form->dbgPadrao);
  // repaint() paints at once, where update() would only queue it, so the count read next belongs
  // to this painting.
  grid->viewport()->repaint();
  // The lower bound keeps a grid that painted nothing from passing the upper one.
  EXPECT_GT(grid->lastPaintedRows(), 5);
  EXPECT_LE(grid->lastPaintedRows(), grid->visibleRowCount());
  // Looks for the lowest edge of anything drawn on the model's canvas. Rows count from 0, so with
  // n visible rows the limit is the bottom of row n, one row past them; drawing all 500 would go
  // far beyond it.
  int lowest = 0;
  for (const CanvasOp& op : form->dbgPadrao->Canvas().Ops())
    lowest = qMax(lowest, op.rect.Bottom);
  EXPECT_LE(lowest, form->dbgPadrao->CellRect(grid->visibleRowCount(), 0).Bottom);

  const QRect third = grid->cellRect(3, 1);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(form->dbgPadrao->Row(), 3);
  EXPECT_EQ(form->dbgPadrao->SelectedIndex(), 1);
  EXPECT_EQ(form->FocusedControl(), form->dbgPadrao);
  QTest::keyClick(grid, Qt::Key_Down);
  // Rows count from 0 and records from 1: the click on row 3 chose record 4, and Down moves to 5.
  EXPECT_EQ(form->cdsPedido->RecNo(), 5);
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(form->cdsPedido->RecNo(), 500);
  EXPECT_GT(grid->firstVisibleRow(), 400);
  grid->viewport()->repaint();
  EXPECT_LE(grid->lastPaintedRows(), grid->visibleRowCount());
  settle();
  // Dragging a title's right edge resizes its column.
  const QRect name = grid->cellRect(grid->firstVisibleRow(), 1);
  // QRect::right() is the last column of pixels inside the cell, so one more is the border between
  // two titles. A height of 5 falls in the title row, above the cells.
  const QPoint edge(name.right() + 1, 5);
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, edge);
  // Built by hand so that it says the left button is held during the move. The first button
  // argument is none because a move presses nothing; the second is the set of buttons that are
  // down.
  QMouseEvent drag(QEvent::MouseMove, QPointF(edge + QPoint(60, 0)), QPointF(), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(grid->viewport(), &drag);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, edge + QPoint(60, 0));
  EXPECT_EQ(grid->cellRect(0, 1).width(), name.width() + 60);
  EXPECT_EQ(form->cdsPedido->RecNo(), 500);  // a resize is no click on a row

  QPixmap shot = view->grab();
  EXPECT_TRUE(shot.save(rqm::test::screenshotDir() + "/view-list.png"));
}

TEST_F(ViewTest, TypingIntoTheItemGridEditsTheCellAndTheEllipsisOpensTheSearch) {
  int searches = 0;
  form->dbgItens->OnEditButtonClick = [&](TObject*) { ++searches; };
  auto* grid = widget<GridWidget>(form->dbgItens);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 28));
  settle();
  EXPECT_EQ(form->FocusedControl(), form->dbgItens);
  QTest::keyClicks(grid, "0101001");
  // Tab takes the typed code into its field and goes on to the quantity, where the "3" lands.
  QTest::keyClick(grid, Qt::Key_Tab);
  QTest::keyClicks(grid, "3");
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(form->cdsItens->FieldByName("CDPRODUTO")->AsString(), "0101001");
  EXPECT_EQ(form->cdsItens->FieldByName("QTPRODUTO")->AsFloat(), 3.0);
  QTest::keyClick(grid, Qt::Key_Left);
  ASSERT_EQ(form->dbgItens->SelectedIndex(), 0);
  grid->viewport()->repaint();
  const QRect cell = grid->cellRect(form->dbgItens->Row(), 0);
  // Four pixels inside the cell's right edge, where the ellipsis button is; the cell must be the
  // selected one, hence the Left key before.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    QPoint(cell.right() - 4, cell.center().y()));
  EXPECT_EQ(searches, 1);
  // F4, Alt+Down and Ctrl+Enter open the cell's search by keyboard, as on the web page.
  const int rows = form->dbgItens->RowCount(), row = form->dbgItens->Row();
  QTest::keyClick(grid, Qt::Key_F4);
  QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier);
  QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
  // One search from the mouse and one from each of the three key presses: 1 + 3 = 4.
  EXPECT_EQ(searches, 4);
  EXPECT_EQ(form->dbgItens->RowCount(), rows) << "Alt+Down is no Down: no line was added";
  EXPECT_EQ(form->dbgItens->Row(), row);
  settle();
  EXPECT_TRUE(view->grab().save(rqm::test::screenshotDir() + "/view-form.png"));
}

TEST_F(ViewTest, MenusShowTheModelsItemsWithTheirShortCutsAndState) {
  ASSERT_NE(view->menuBar(), nullptr);
  QAction* filtro = view->actionOf(form->mnuFiltro);
  ASSERT_NE(filtro, nullptr);
  EXPECT_EQ(filtro->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
  EXPECT_FALSE(view->actionOf(form->mnuConfirmar)->isEnabled());
  ASSERT_TRUE(form->sbtIncluir->UserClick());
  // There is no settle() before this check, so the menu item has to follow the model's state
  // within the click itself.
  EXPECT_TRUE(view->actionOf(form->mnuConfirmar)->isEnabled());
  filtro->trigger();
  EXPECT_EQ(form->filterClicks, 1);
  form->mnuFiltro->SetEnabled(false);
  // The item is disabled, so its short cut must do nothing and the count stays at 1.
  QTest::keyClick(view->focusWidget(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(form->filterClicks, 1);
}

// A form's short cut works whatever control has the focus: entry fields, the memo, check and
// radio buttons, the drop-down list, the date, the grid, a search button, the tabs.
TEST_F(ViewTest, AShortCutWorksWhateverControlHasTheFocus) {
  ASSERT_TRUE(form->sbtIncluir->UserClick());
  form->pgcPadrao->SetActivePage(form->tshFormulario);
  settle();
  const TControl* controls[] = {form->dbeCdFilial, form->BtnPesqFilial, form->mmoObs,
                                form->chkUrgente,  form->dbrReceber,    form->dbcAcerto,
                                form->depData,     form->dbgItens,      form->pgcPadrao};
  for (const TControl* control : controls) {
    ASSERT_TRUE(const_cast<TControl*>(control)->UserFocus()) << control->Name().toStdString();
    // UserFocus moves the focus in the model. This carries it to the widgets, and the key below
    // goes to whichever widget Qt has in focus; without it the test could press the key on the
    // previous control.
    view->applyModelFocus();
    settle();
    // Counted from here for each control, so that one failure does not spoil the checks of those
    // after it.
    const int before = form->filterClicks;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    settle();
    EXPECT_EQ(form->filterClicks, before + 1) << control->Name().toStdString();
  }
}

// Enter and Escape press a dialog's default and cancel buttons from any of its controls.
TEST_F(ViewTest, EnterAndEscapePressTheDialogsButtonsFromAnyControl) {
  auto dialog = rqm::createForm<rqm::test::frmFiltroTeste>();
  int confirmed = 0, cancelled = 0;
  dialog->sbtConfirma->OnClick = [&](TObject*) { ++confirmed; };
  dialog->sbtCancela->OnClick = [&](TObject*) { ++cancelled; };
  dialog->Show();
  // Declared after the dialog, so it is destroyed before the form it shows.
  FormView dialogView(*dialog);
  dialogView.show();
  // Takes the active window over from the fixture's own view; otherwise the focus widget could be
  // one of the other form's.
  QApplication::setActiveWindow(&dialogView);
  settle();
  const TControl* controls[] = {dialog->edtTipo, dialog->btfSaveOpc};
  for (const TControl* control : controls) {
    ASSERT_TRUE(const_cast<TControl*>(control)->UserFocus()) << control->Name().toStdString();
    dialogView.applyModelFocus();
    settle();
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
      const int before = confirmed;
      // Leaves only the loop over the two Enter keys; Escape is still tried on this button.
      if (control == dialog->btfSaveOpc) break;  // a focused button is pressed by Enter itself
      // Qt tells the main Return key from the keypad's Enter, which comes with the keypad
      // modifier, so both are tried.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                      key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      settle();
      EXPECT_EQ(confirmed, before + 1) << control->Name().toStdString();
    }
    const int before = cancelled;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(cancelled, before + 1) << control->Name().toStdString();
  }
  // Ctrl+Enter confirms too, and the buttons' letters press them: Alt+C, Alt+A.
  ASSERT_TRUE(dialog->edtTipo->UserFocus());
  dialogView.applyModelFocus();
  settle();
  int before = confirmed;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
  settle();
  EXPECT_EQ(confirmed, before + 1) << "Ctrl+Enter";
  before = confirmed;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
  QTest::qWait(250);  // a button pressed by its letter shows itself pressed first
  EXPECT_EQ(confirmed, before + 1) << "Alt+C";
  before = cancelled;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
  // The click comes from a timer after the pressed look, so the event loop has to run for a while
  // before the count can be read.
  QTest::qWait(250);
  EXPECT_EQ(cancelled, before + 1) << "Alt+A";
}

}  // namespace
