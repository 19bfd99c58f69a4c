// The multi-document frame: forms shown in it become child windows, closing a child window
// closes (hides) its form, and the frame closes only when its forms let it.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include "host/services/PackageLoader.h"
#include "shell/FormView.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using rqm::shell::MainWindow;
using rqm::shell::QtUserInterface;

// The fixture joins a real main window, the Qt user interface and one test form, and the tests act
// on either side, the form or its Qt window, then compare both. Calls to settle() stand between
// most actions and the checks that depend on them. PendingCloseTest runs the same fixture through
// a table of ways to close and answers to give. The login tests need no frame: they run the
// dialog's own event loop and type into it from a timer.
class FrameTest : public ::testing::Test {
 protected:
  // The package path does not exist, as these tests work on the frame and the form alone. Qt
  // widgets need an application object, so qtApplication() comes before the frame is built.
  FrameTest() : package("/nonexistent/libPkg.so"), scope(ui) {
    rqm::test::qtApplication();
    frame = std::make_unique<MainWindow>(package, ui);
    ui.setFormHost(frame.get());
    ui.setMainWindow(frame.get());
    frame->show();
    form = rqm::createForm<rqm::test::frmPedido>();
  }
  // ui is a member and outlives this body, so its pointers to the frame are cleared before the
  // frame is destroyed.
  ~FrameTest() override {
    ui.setFormHost(nullptr);
    ui.setMainWindow(nullptr);
    frame.reset();  // the views go before the form
    form.reset();
  }

  rqm::PackageLoader package;
  QtUserInterface ui;
  // Declared after ui because it is built from it; members are destroyed in reverse order, so the
  // scope ends while ui still exists.
  rqm::UserInterfaceScope scope;
  std::unique_ptr<MainWindow> frame;
  std::unique_ptr<rqm::test::frmPedido> form;
};

TEST_F(FrameTest, AFormShownIsAChildWindowAndItsCloseBoxHidesIt) {
  form->Show();
  rqm::test::settle();
  ASSERT_NE(frame->viewOf(*form), nullptr);
  // The pointer is used again after close(), which relies on closing to hide the subwindow and not
  // delete it.
  QMdiSubWindow* window = frame->mdiArea()->activeSubWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Pedidos de teste");
  EXPECT_TRUE(form->Active());
  window->close();
  rqm::test::settle();
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(window->isVisible());
  form->Show();  // shown again: the same window
  rqm::test::settle();
  EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(FrameTest, TheFrameClosesOnlyWhenItsFormsLetIt) {
  // Captured by reference, so changing it later changes the handler's answer without assigning the
  // handler again.
  bool allow = false;
  form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
  form->Show();
  rqm::test::settle();
  EXPECT_FALSE(frame->close());
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(form->Visible());
  allow = true;
  EXPECT_TRUE(frame->close());
  EXPECT_FALSE(form->Visible());
}

// Quitting (Ctrl+Q), closing the frame or the form's own window with a pending change asks;
// the person answers with keys: Enter is Sim, Alt+N Não, Escape Cancelar.
struct PendingCloseCase {
  const char* name;
  // What gets closed. Closing just the form's window says nothing about the frame, so the frame's
  // visibility is checked for the other two ways.
  enum Way { Quit, Frame, Window } way;
  int key;
  Qt::KeyboardModifiers modifiers;
  // Whether the close goes through; it also decides the record set's final state.
  bool closes;
  int records;  // in the form's record set afterwards
};

class PendingCloseTest : public FrameTest,
                         public ::testing::WithParamInterface<PendingCloseCase> {};

// A new record with a typed branch code is the pending change. Sim posts it, leaving one record in
// dsBrowse; Não drops it, leaving none in dsBrowse; Cancelar keeps the form open in dsInsert,
// still with no stored record.
TEST_P(PendingCloseTest, TheAnswerDecides) {
  const PendingCloseCase& c = GetParam();
  form->cdsPedido->LogChanges = false;  // no server behind it: a posted record is stored
  form->Show();
  rqm::test::settle();
  ASSERT_TRUE(form->sbtIncluir->UserClick());
  ASSERT_TRUE(form->dbeCdFilial->UserType("1"));
  // Stays empty if no dialog appears, so the comparison of the text below also fails when the
  // question was never asked.
  QString asked;
  // The answer is given from this hook, while the question is on screen. A failed ASSERT in here
  // leaves only the lambda, and the test goes on.
  ui.onDialogShown = [&](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr);
    asked = box->text();
    QApplication::setActiveWindow(box);
    // The key goes to the button that holds the focus, as it would for a person, or to the box
    // itself when nothing in it has the focus.
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(c.key), c.modifiers);
  };
  // Taken before closing, since a hidden subwindow may no longer be the active one.
  QMdiSubWindow* window = frame->mdiArea()->activeSubWindow();
  ASSERT_NE(window, nullptr);
  switch (c.way) {
    case PendingCloseCase::Quit:
      // Qt matches a window's shortcuts only while that window is active, so the frame is
      // activated before Ctrl+Q.
      QApplication::setActiveWindow(frame.get());
      QTest::keyClick(frame.get(), Qt::Key_Q, Qt::ControlModifier);
      break;
    case PendingCloseCase::Frame:
      frame->close();
      break;
    case PendingCloseCase::Window:
      window->close();
      break;
  }
  rqm::test::settle();
  // The hook refers to locals of this test, while ui lives until the fixture is destroyed.
  ui.onDialogShown = nullptr;
  EXPECT_EQ(asked, "Há alterações não confirmadas. Confirmá-las antes de fechar?");
  EXPECT_EQ(form->Visible(), !c.closes);
  if (c.way != PendingCloseCase::Window) {
    EXPECT_EQ(frame->isVisible(), !c.closes);
  }
  EXPECT_EQ(form->cdsPedido->RecordCount(), c.records);
  EXPECT_EQ(form->cdsPedido->State(), c.closes ? TDataSetState::dsBrowse : TDataSetState::dsInsert);
}

// Three ways to close times three answers; the name in each row becomes the suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(
    Frame, PendingCloseTest,
    ::testing::Values(
        PendingCloseCase{"quit_yes", PendingCloseCase::Quit, Qt::Key_Return, {}, true, 1},
        PendingCloseCase{"quit_no", PendingCloseCase::Quit, Qt::Key_N, Qt::AltModifier, true, 0},
        PendingCloseCase{"quit_cancel", PendingCloseCase::Quit, Qt::Key_Escape, {}, false, 0},
        PendingCloseCase{"frame_yes", PendingCloseCase::Frame, Qt::Key_Return, {}, true, 1},
        PendingCloseCase{"frame_no", PendingCloseCase::Frame, Qt::Key_N, Qt::AltModifier, true, 0},
        PendingCloseCase{"frame_cancel", PendingCloseCase::Frame, Qt::Key_Escape, {}, false, 0},
        PendingCloseCase{"window_yes", PendingCloseCase::Window, Qt::Key_Return, {}, true, 1},
        PendingCloseCase{"window_no", PendingCloseCase::Window, Qt::Key_N, Qt::AltModifier, true,
                         0},
        PendingCloseCase{"window_cancel", PendingCloseCase::Window, Qt::Key_Escape, {}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// In the frame, Ctrl+Tab and Ctrl+PgUp change the form's pages (the frame's own window
// switching does not take them), and the focus goes along to the page shown.
TEST_F(FrameTest, PageKeysChangeTheFormsPagesInTheFrame) {
  form->Show();
  rqm::test::settle();
  form->pgcPadrao->SetActivePage(form->tshFolhaDados);
  ASSERT_TRUE(form->dbgPadrao->UserFocus());
  rqm::test::settle();
  QApplication::setActiveWindow(frame.get());
  // The next keys go to QApplication::focusWidget(), which is null unless a window is active and
  // one of its widgets has the focus. The model's focus on the grid is therefore carried over to
  // its widget first.
  frame->viewOf(*form)->applyModelFocus();
  rqm::test::settle();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  rqm::test::settle();
  EXPECT_EQ(form->pgcPadrao->ActivePage(), form->tshFormulario);
  ASSERT_NE(form->FocusedControl(), nullptr);
  EXPECT_TRUE(form->FocusedControl()->IsInside(form->tshFormulario))
      << form->FocusedControl()->Name().toStdString();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
  rqm::test::settle();
  EXPECT_EQ(form->pgcPadrao->ActivePage(), form->tshFolhaDados);
  // Going back returns the focus to the grid, where it was before the first page change.
  EXPECT_EQ(form->FocusedControl(), form->dbgPadrao);
  EXPECT_TRUE(frame->isMaximized() || frame->mdiArea()->activeSubWindow()->isMaximized())
      << "the form opens maximized in the frame";
}

// A small frame: the form fills it and nothing is cut off, its navigator and the frame's status
// line stay in sight.
TEST_F(FrameTest, AFormFillsASmallFrameAndKeepsItsBarsInSight) {
  frame->resize(800, 540);
  frame->setStatus(QStringLiteral("Operador ADMIN"));
  form->Show();
  rqm::test::settle();
  QMdiSubWindow* window = frame->mdiArea()->activeSubWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isMaximized());
  // Compared with the viewport, the part of the area in which subwindows are laid out, not with
  // the area's outer size.
  EXPECT_EQ(window->size(), frame->mdiArea()->viewport()->size());
  rqm::shell::FormView* view = frame->viewOf(*form);
  ASSERT_NE(view, nullptr);
  // The casts give the braced list a single element type, which the loop needs.
  for (const TControl* bar : {static_cast<const TControl*>(form->panMenu),
                              static_cast<const TControl*>(form->panNavigator)}) {
    QWidget* w = view->widgetOf(bar);
    // The widget's position is relative to its parent, so it is mapped to the frame's coordinates
    // before the rectangles are compared.
    const QRect shown(w->mapTo(frame.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(frame->rect().contains(shown)) << bar->Name().toStdString();
    // A bar squeezed to no height could still count as inside the frame, so the height is checked
    // separately.
    EXPECT_GT(w->height(), 0);
  }
  EXPECT_TRUE(frame->statusBar()->isVisible());
  EXPECT_TRUE(frame->rect().contains(frame->statusBar()->geometry()));
}

// The status line keeps who works where after a menu was opened and its tips went past.
TEST_F(FrameTest, TheStatusLineKeepsItsTextAfterAMenu) {
  frame->setStatus(QStringLiteral("Operador ADMIN · Filial 0001"));
  // value(0) gives null when there is no menu, which the next line catches.
  QMenu* modules = frame->menuBar()->findChildren<QMenu*>().value(0);
  ASSERT_NE(modules, nullptr);
  modules->popup(QPoint(0, 0));
  rqm::test::settle();
  QStatusTipEvent tip(QStringLiteral("uma dica"));
  QApplication::sendEvent(frame.get(), &tip);
  // An empty tip is how Qt announces that the pointer has left an item, and it clears the
  // temporary message.
  QStatusTipEvent cleared{QString()};
  QApplication::sendEvent(frame.get(), &cleared);
  modules->hide();
  rqm::test::settle();
  EXPECT_EQ(frame->status(), "Operador ADMIN · Filial 0001");
  auto* label = frame->statusBar()->findChild<QLabel*>(QStringLiteral("status"));
  ASSERT_NE(label, nullptr);
  // A temporary message hides a status bar's ordinary widgets, so the text could be right while
  // the label is out of sight.
  EXPECT_TRUE(label->isVisible());
}

}  // namespace

namespace {

// The password check of the dialog: the demo's rule, and who was asked.
struct FakeSignIn {
  QStringList asked;
  // An empty result means accepted; anything else is the refusal to show. For "ANA" only
  // "ana-demo" passes. Each attempt is recorded before it is judged, so refused ones count too.
  QString operator()(const QString& code, const QString& password) {
    asked.append(code + QLatin1Char('/') + password);
    return password == code.toLower() + QStringLiteral("-demo") ? QString()
                                                                : QStringLiteral("Senha inválida.");
  }
};

TEST(LoginDialogTest, TheOperatorIsChosenAndSignsInWithHisPasswordUsingTheKeyboard) {
  rqm::test::qtApplication();
  FakeSignIn signIn;
  // std::ref makes the dialog call this very object; a copy would keep its own list and leave
  // signIn.asked empty.
  rqm::shell::LoginDialog login({{"ADMIN", "Administrador"}, {"ANA", "Ana Paula Souza"}}, {},
                                std::ref(signIn));
  // exec() blocks, so the keys are sent from a zero timer that fires once the dialog's event loop
  // runs.
  QTimer::singleShot(0, &login, [&login] {
    auto* list = login.findChild<QListWidget*>();
    auto* password = login.findChild<QLineEdit*>(QStringLiteral("password"));
    // Without the widgets nothing could end the dialog, so it is rejected and the test fails
    // instead of hanging.
    if (!list || !password) return login.reject();
    EXPECT_EQ(login.focusWidget(), list);
    // One step down from the first row, ADMIN, to ANA.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);  // no password yet: nothing happens
    EXPECT_TRUE(login.isVisible());
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(login.focusWidget(), password);
    QTest::keyClicks(password, "errada");
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(login.isVisible()) << "a refused password keeps the dialog";
    EXPECT_TRUE(login.findChild<QLabel*>(QStringLiteral("refusal"))->isVisible());
    // The field must be empty again, or the next password would be appended to "errada".
    EXPECT_EQ(password->text(), "");
    EXPECT_TRUE(login.grab().save(rqm::test::screenshotDir() + "/login-refused.png"));
    QTest::keyClicks(password, "ana-demo");
    QTest::keyClick(password, Qt::Key_Return);
  });
  EXPECT_EQ(login.exec(), QDialog::Accepted);
  EXPECT_EQ(login.chosen().code, "ANA");
  EXPECT_EQ(login.chosen().name, "Ana Paula Souza");
  EXPECT_EQ(login.password(), "ana-demo");
  // Exactly two entries: Enter on the list without a password never reached the check.
  EXPECT_EQ(signIn.asked, QStringList({"ANA/errada", "ANA/ana-demo"}));
}

TEST(LoginDialogTest, AGivenOperatorIsTheOnlyOneOfferedAndTheFocusWaitsOnHisPassword) {
  rqm::test::qtApplication();
  FakeSignIn signIn;
  // The code given here reduces the two operators to the one that matches.
  rqm::shell::LoginDialog login({{"ADMIN", "Administrador"}, {"ANA", "Ana Paula Souza"}},
                                QStringLiteral("ADMIN"), std::ref(signIn));
  QTimer::singleShot(0, &login, [&login] {
    auto* password = login.findChild<QLineEdit*>(QStringLiteral("password"));
    if (!password) return login.reject();
    EXPECT_EQ(login.findChild<QListWidget*>()->count(), 1);
    // The focus starts on the password, so the keys below need no Tab first.
    EXPECT_EQ(login.focusWidget(), password);
    QTest::keyClicks(password, "admin-demo");
    QTest::keyClick(password, Qt::Key_Return);
  });
  EXPECT_EQ(login.exec(), QDialog::Accepted);
  EXPECT_EQ(login.chosen().code, "ADMIN");
}

}  // namespace
