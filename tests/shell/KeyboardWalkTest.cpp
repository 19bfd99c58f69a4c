// An operator's day by keyboard alone, on the desktop's own windows and dialogs, against the
// application server and the demo database: log in, the filter, a new request with a supplier
// picked by its search and two lines, found again, changed, a line deleted, the notice. Not
// one mouse event; the database is read after every step.
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <deque>
#include <optional>

#include "filter/Cli_Rqm00501.h"
#include "shell/FormView.h"
#include "shell/GridView.h"
#include "shell/LoginDialog.h"
#include "shell/OffThreadCalls.h"
#include "shell/QtUserInterface.h"
#include "shell/SearchDialog.h"
#include "tests/screen/ScreenSession.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using rqm::shell::FormView;
using rqm::test::settle;

// Counts every mouse button event the application sees.
class MouseWatch : public QObject {
 public:
  MouseWatch() { QApplication::instance()->installEventFilter(this); }
  ~MouseWatch() override { QApplication::instance()->removeEventFilter(this); }
  int events = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        ++events;
        break;
      default:
        break;
    }
    return false;
  }
};

// Where a key pressed in `window` goes: the desktop's focus when it is there, else the
// widget the window will give it to.
QWidget* keyTarget(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == window || window->isAncestorOf(focus))) return focus;
  if (QWidget* last = window->focusWidget()) return last;
  return window;
}

class KeyboardWalkTest : public rqm::harness::ScreenSession {
 protected:
  KeyboardWalkTest() {
    rqm::test::qtApplication();
    rqm::shell::installOffThreadCalls();
    desktop.onDialogShown = [this](QDialog& dialog) {
      QApplication::setActiveWindow(&dialog);
      settle();
      ASSERT_FALSE(steps.empty()) << "unexpected dialog " << dialog.objectName().toStdString();
      auto step = std::move(steps.front());
      steps.pop_front();
      step(dialog);
    };
  }
  // Over the harness's scripted port: every showing goes to the desktop.
  void SetUp() override {
    ScreenSession::SetUp();
    scope.emplace(desktop);
  }
  void TearDown() override {
    scope.reset();
    ScreenSession::TearDown();
  }
  ~KeyboardWalkTest() override {
    desktop.onDialogShown = nullptr;
    rqm::shell::removeOffThreadCalls();
  }

  // The window manager gives the screen's window back its activation when a dialog closes.
  void activate() {
    if (QApplication::activeWindow() != window()) QApplication::setActiveWindow(window());
  }
  // A key on the screen's window, wherever its focus is.
  void press(int key, Qt::KeyboardModifiers modifiers = {}) {
    activate();
    QTest::keyClick(keyTarget(window()), Qt::Key(key), modifiers);
    settle();
  }
  void type(const QString& text) {
    activate();
    QTest::keyClicks(keyTarget(window()), text);
    settle();
  }
  // Tab (or Shift+Tab) until the model's focus is on `control`.
  // Tab (or Shift+Tab) until the model's focus is on `control`; out of the item grid, which
  // keeps Tab for its cells, with Ctrl+Tab (Ctrl+Shift+Tab).
  void tabTo(TControl* control, bool backwards = false) {
    for (int i = 0; i < 40 && s().FocusedControl() != control; ++i) {
      const Qt::KeyboardModifiers modifiers =
          (backwards ? Qt::ShiftModifier : Qt::NoModifier) |
          (s().FocusedControl() == s().dbgItensSol ? Qt::ControlModifier : Qt::NoModifier);
      press(backwards ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
    }
    ASSERT_EQ(s().FocusedControl(), control) << control->Name().toStdString();
    QWidget* widget = view()->widgetOf(control);
    EXPECT_TRUE(widget->hasFocus())
        << "the desktop's focus follows, on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "nothing");
  }
  // The screen opened by ADMIN, its filter confirmed by Enter.
  void openConfirmingTheFilterByEnter() {
    signIn("ADMIN");
    steps.push_back([](QDialog& dialog) {
      QTest::keyClick(keyTarget(&dialog), Qt::Key_Return);
      settle();
    });
    openScreen();
    ASSERT_NE(screen(), nullptr);
    ASSERT_TRUE(steps.empty());
    activate();
    settle();
  }
  FormView* view() { return desktop.viewOf(s()); }
  QWidget* window() { return view()->window(); }
  int lines(const QString& number) {
    return database()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMSOLISUPRI WHERE CDFILISOLI = '0001' "
                               "AND NRSOLISUPRI = ?"),
                {number})
        .toInt();
  }

  rqm::shell::QtUserInterface desktop;
  std::optional<rqm::UserInterfaceScope> scope;
  std::deque<std::function<void(QDialog&)>> steps;
};

// A confirmed filter by Enter, wherever the dialog's focus is.
auto enterOnTheFilter(int& shown) {
  return [&shown](QDialog& dialog) {
    ++shown;
    EXPECT_EQ(dialog.objectName(), "frmFiltroSoliSupri");
    QTest::keyClick(keyTarget(&dialog), Qt::Key_Return);
    settle();
  };
}

// The first button of a message box by Enter, after checking its text.
auto enterOnTheMessage(const QString& text) {
  return [text](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr) << dialog.objectName().toStdString();
    EXPECT_EQ(box->text(), text);
    QTest::keyClick(keyTarget(&dialog), Qt::Key_Return);
  };
}

TEST_F(KeyboardWalkTest, AnOperatorWorksTheWholeRequestWithTheKeyboardAlone) {
  MouseWatch mouse;
  setProductMask("99.99.999;0;_");

  // Log in: the operator's row is the first, Tab to the password, Enter.
  rqm::shell::LoginDialog login(
      {{"ADMIN", "Administrador"}, {"ANA", "Ana Paula Souza"}}, {},
      [port = server().port()](const QString& code, const QString& password) {
        return rqm::shell::signInCheck(QStringLiteral("127.0.0.1"), port, code, password);
      });
  QTimer::singleShot(0, &login, [&login] {
    QTest::keyClick(keyTarget(&login), Qt::Key_Tab);
    QTest::keyClicks(keyTarget(&login), "admin-demo");
    QTest::keyClick(keyTarget(&login), Qt::Key_Return);
  });
  ASSERT_EQ(login.exec(), QDialog::Accepted);
  ASSERT_EQ(login.chosen().code, "ADMIN");
  signIn(login.chosen().code);

  // The screen opens with its filter: Enter confirms it, and the list page is in front.
  int filters = 0;
  steps.push_back(enterOnTheFilter(filters));
  openScreen();
  ASSERT_NE(screen(), nullptr);
  ASSERT_EQ(filters, 1);
  ASSERT_NE(view(), nullptr);
  QApplication::setActiveWindow(window());
  settle();
  const int listed = s().cdsSoliSupri->RecordCount();
  ASSERT_GT(listed, 0);
  EXPECT_LE(listed, database().scalar(QStringLiteral("SELECT COUNT(*) FROM SOLISUPRI")).toInt());
  EXPECT_EQ(s().pgcPadrao->ActivePage(), s().tshFolhaDados);
  const int storedBefore =
      database().scalar(QStringLiteral("SELECT COUNT(*) FROM SOLISUPRI")).toInt();

  // Incluir: the focus waits on the first field that may be typed into.
  press(Qt::Key_I, Qt::ControlModifier);
  ASSERT_EQ(s().cdsSoliSupri->State(), TDataSetState::dsInsert);
  ASSERT_EQ(s().pgcPadrao->ActivePage(), s().tshFormulario);
  auto* first = dynamic_cast<TCustomEdit*>(s().FocusedControl());
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->ReadOnly());
  EXPECT_TRUE(view()->widgetOf(first)->hasFocus());

  tabTo(s().dbeCdFiliSolicitante);
  type("1");
  tabTo(s().dbeCdTipoSup);
  EXPECT_EQ(s().cdsSoliSupriCDFILISOLI->AsString(), "0001");
  type("5");
  tabTo(s().dbeCdFornecedBene);
  EXPECT_EQ(s().cdsSoliSupriCDTIPOSUPRI->AsString(), "005");

  // F4 opens the supplier's search; typing filters it, Enter picks.
  steps.push_back([](QDialog& dialog) {
    auto* search = dynamic_cast<rqm::shell::SearchDialog*>(&dialog);
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(keyTarget(&dialog), "Papelaria");
    EXPECT_EQ(search->visibleRowCount(), 1);
    QTest::keyClick(keyTarget(&dialog), Qt::Key_Return);
  });
  press(Qt::Key_F4);
  activate();
  settle();
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(s().cdsSoliSupriCDFORNBENEF->AsString(), "F0001");
  EXPECT_EQ(s().FocusedControl(), s().dbeCdFornecedBene) << "back on the field after the search";
  EXPECT_TRUE(view()->widgetOf(s().dbeCdFornecedBene)->hasFocus());

  // Two lines typed in the grid; Tab moves from cell to cell, Down starts a line.
  tabTo(s().dbgItensSol);
  auto line = [&](const char* code, const char* quantity, const char* value) {
    // Home goes back to the code, Down starts a line after the one typed.
    if (s().cdsItens->State() != TDataSetState::dsInsert ||
        !s().cdsItensCDARVPROD->AsString().isEmpty()) {
      press(Qt::Key_Home);
      press(Qt::Key_Down);
    }
    ASSERT_EQ(s().cdsItens->State(), TDataSetState::dsInsert);
    type(QString::fromLatin1(code));
    press(Qt::Key_Tab);
    for (int i = 0; i < 6 && s().dbgItensSol->SelectedField() != s().cdsItensQTPRODSOLISUP; ++i) {
      press(Qt::Key_Tab);
    }
    ASSERT_EQ(s().dbgItensSol->SelectedField(), s().cdsItensQTPRODSOLISUP);
    type(QString::fromLatin1(quantity));
    press(Qt::Key_Tab);
    ASSERT_EQ(s().dbgItensSol->SelectedField(), s().cdsItensVRITEMSOLISUP);
    type(QString::fromLatin1(value));
    press(Qt::Key_Tab);
  };
  line("0101001", "2", "120");
  line("0101002", "1", "80");
  EXPECT_EQ(s().FocusedControl(), s().dbgItensSol) << "Tab stays in the grid";
  // Ctrl+Tab leaves the grid for the observations.
  press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(s().FocusedControl(), s().mmoObservacao);
  EXPECT_EQ(s().pgcPadrao->ActivePage(), s().tshFormulario);

  // Ctrl+G stores the request and its two lines.
  press(Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(s().cdsSoliSupri->State(), TDataSetState::dsBrowse);
  ASSERT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM SOLISUPRI")).toInt(),
            storedBefore + 1);
  const QString number = s().cdsSoliSupriNRSOLISUPRI->AsString();
  ASSERT_EQ(number,
            database().scalar(QStringLiteral("SELECT MAX(NRSOLISUPRI) FROM SOLISUPRI")).toString());
  EXPECT_EQ(lines(number), 2);
  EXPECT_EQ(database()
                .scalar(QStringLiteral("SELECT CDFORNBENEF FROM SOLISUPRI WHERE NRSOLISUPRI = ?"),
                        {number})
                .toString(),
            "F0001");

  // Ctrl+L and Enter: the list again, in front by itself; Down walks it to the new request,
  // Enter opens it on the form page.
  ASSERT_EQ(s().pgcPadrao->ActivePage(), s().tshFormulario);
  steps.push_back(enterOnTheFilter(filters));
  press(Qt::Key_L, Qt::ControlModifier);
  ASSERT_EQ(filters, 2);
  ASSERT_EQ(s().pgcPadrao->ActivePage(), s().tshFolhaDados);
  EXPECT_TRUE(s().mnuFolhaDados->Checked());
  EXPECT_FALSE(s().mnuFormulario->Checked());
  ASSERT_EQ(s().FocusedControl(), s().dbgPadrao) << s().FocusedControl()->Name().toStdString();
  press(Qt::Key_Home, Qt::ControlModifier);
  for (int row = 0;
       row < s().dbgPadrao->RowCount() && s().cdsSoliSupriNRSOLISUPRI->AsString() != number; ++row)
    press(Qt::Key_Down);
  ASSERT_EQ(s().cdsSoliSupriNRSOLISUPRI->AsString(), number);
  press(Qt::Key_Return);
  ASSERT_EQ(s().pgcPadrao->ActivePage(), s().tshFormulario);
  ASSERT_NE(s().FocusedControl(), nullptr);
  EXPECT_TRUE(s().FocusedControl()->Showing()) << "the focus came along to the form page";
  EXPECT_EQ(s().cdsItens->RecordCount(), 2);

  // Alterar: a word more in the observations, Ctrl+G.
  const auto observations = [&] {
    return database()
        .scalar(QStringLiteral("SELECT DSOBSSOLISUP FROM SOLISUPRI WHERE NRSOLISUPRI = ?"),
                {number})
        .toString();
  };
  press(Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(s().cdsSoliSupri->State(), TDataSetState::dsEdit);
  tabTo(s().mmoObservacao);
  press(Qt::Key_End, Qt::ControlModifier);
  type(" Revisada.");
  press(Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(s().cdsSoliSupri->State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(observations().endsWith(QStringLiteral(" Revisada.")))
      << observations().toStdString();
  EXPECT_EQ(lines(number), 2);

  // The second line deleted from the grid (asked, Enter is Sim); the deletion travels with the
  // next Ctrl+G.
  tabTo(s().dbgItensSol, true);
  press(Qt::Key_End, Qt::ControlModifier);
  steps.push_back(enterOnTheMessage(QStringLiteral("Confirma a exclusão do registro?")));
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(s().cdsItens->RecordCount(), 1);
  EXPECT_EQ(lines(number), 2);
  press(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(lines(number), 1);
  EXPECT_EQ(database()
                .scalar(QStringLiteral("SELECT CDPRODSOLISUP FROM ITEMSOLISUPRI WHERE "
                                       "CDFILISOLI = '0001' AND NRSOLISUPRI = ?"),
                        {number})
                .toString(),
            "0000000001");

  // The notice: Ctrl+M, and Enter on the server's answer; the focus is back where it was.
  const TControl* before = s().FocusedControl();
  steps.push_back(enterOnTheMessage(QStringLiteral("E-mail enviado com sucesso!")));
  press(Qt::Key_M, Qt::ControlModifier);
  activate();
  settle();
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(s().FocusedControl(), before);
  EXPECT_TRUE(view()->widgetOf(before)->hasFocus());

  EXPECT_EQ(mouse.events, 0) << "the walk took no mouse";
}

}  // namespace

namespace {

// The filter dialog by keys: Tab visits its options, criteria and buttons in reading order;
// Escape in a date field leaves it; F4 on "Lista" opens the pick, whose Space marks and Enter
// confirms; Enter on a radio button confirms the dialog.
TEST_F(KeyboardWalkTest, TheFilterDialogIsWorkedByKeys) {
  openConfirmingTheFilterByEnter();
  ASSERT_FALSE(HasFatalFailure());
  const int listed = s().cdsSoliSupri->RecordCount();
  ASSERT_GT(listed, 0);

  // Tab all the way round, then Escape in the first date.
  QStringList visited;
  steps.push_back([&](QDialog& dialog) {
    TfrmFiltroSoliSupri& filter = *frmFiltroSoliSupri;
    const TControl* start = filter.FocusedControl();
    ASSERT_NE(start, nullptr);
    for (int i = 0; i < 30; ++i) {
      QTest::keyClick(keyTarget(&dialog), Qt::Key_Tab);
      settle();
      visited.append(filter.FocusedControl()->Name());
      if (filter.FocusedControl() == filter.sbtConfirma) {
        EXPECT_TRUE(dialog.grab().save(rqm::test::screenshotDir() + "/filter-by-keys.png"));
      }
      if (filter.FocusedControl() == start) break;
    }
    for (int i = 0; i < 30 && filter.FocusedControl() != filter.depDeSol; ++i) {
      QTest::keyClick(keyTarget(&dialog), Qt::Key_Tab);
      settle();
    }
    ASSERT_EQ(filter.FocusedControl(), filter.depDeSol);
    QTest::keyClick(keyTarget(&dialog), Qt::Key_Escape);
    settle();
  });
  press(Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(frmFiltroSoliSupri->Visible()) << "Escape left the dialog";
  EXPECT_EQ(s().cdsSoliSupri->RecordCount(), listed) << "and changed nothing";
  const auto before = [&](const char* a, const char* b) {
    const qsizetype first = visited.indexOf(QLatin1String(a));
    const qsizetype second = visited.indexOf(QLatin1String(b));
    EXPECT_GE(first, 0) << a << " in " << visited.join(' ').toStdString();
    EXPECT_GE(second, 0) << b << " in " << visited.join(' ').toStdString();
    EXPECT_LT(first, second) << a << " before " << b << ": " << visited.join(' ').toStdString();
  };
  before("btfSaveOpc", "btfLoadOpc");
  before("rbtTipoSupList", "rbtFornecedTds");
  before("depDeSol", "depAteSol");
  before("chbConcluida", "sbtConfirma");
  before("sbtConfirma", "sbtCancela");

  // "Lista" by Tab and Space, F4 for its pick, "viagem" marked with Space, Enter twice.
  steps.push_back([&](QDialog& dialog) {
    TfrmFiltroSoliSupri& filter = *frmFiltroSoliSupri;
    for (int i = 0; i < 30 && filter.FocusedControl() != filter.rbtTipoSupList; ++i) {
      QTest::keyClick(keyTarget(&dialog), Qt::Key_Tab);
      settle();
    }
    ASSERT_EQ(filter.FocusedControl(), filter.rbtTipoSupList);
    QTest::keyClick(keyTarget(&dialog), Qt::Key_Space);
    settle();
    ASSERT_TRUE(filter.rbtTipoSupList->Checked());
    QTest::keyClick(keyTarget(&dialog), Qt::Key_F4);
    settle();
    EXPECT_EQ(filter.FocusedControl(), filter.rbtTipoSupList);
    QTest::keyClick(keyTarget(&dialog), Qt::Key_Return);
    settle();
  });
  steps.push_back([](QDialog& dialog) {
    auto* pick = dynamic_cast<rqm::shell::SearchDialog*>(&dialog);
    ASSERT_NE(pick, nullptr);
    QTest::keyClicks(keyTarget(&dialog), "viagem");
    EXPECT_EQ(pick->visibleRowCount(), 1);
    QTest::keyClick(keyTarget(&dialog), Qt::Key_Space);
    QTest::keyClick(keyTarget(&dialog), Qt::Key_Return);
  });
  press(Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(steps.empty());
  ASSERT_GT(s().cdsSoliSupri->RecordCount(), 0);
  for (s().cdsSoliSupri->First(); !s().cdsSoliSupri->Eof(); s().cdsSoliSupri->Next())
    EXPECT_EQ(s().cdsSoliSupri->FieldByName("CDTIPOSUPRI")->AsString(), "001");
}

// A refused field keeps the focus, visibly, once its message is answered; the next keys go
// into it, and a good code lets the operator on without the message again.
TEST_F(KeyboardWalkTest, ARefusalLeavesTheFocusOnTheFieldThatFailed) {
  openConfirmingTheFilterByEnter();
  ASSERT_FALSE(HasFatalFailure());
  press(Qt::Key_I, Qt::ControlModifier);
  tabTo(s().dbeCdTipoSup);
  type("999");
  QString refusal;
  steps.push_back([&refusal](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr);
    refusal = box->text();
    QTest::keyClick(keyTarget(&dialog), Qt::Key_Return);
  });
  press(Qt::Key_Tab);
  activate();
  settle();
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(refusal.isEmpty());
  EXPECT_EQ(s().FocusedControl(), s().dbeCdTipoSup);
  EXPECT_TRUE(view()->widgetOf(s().dbeCdTipoSup)->hasFocus());
  for (int i = 0; i < 3; ++i)
    press(Qt::Key_Backspace);
  type("5");
  press(Qt::Key_Tab);
  EXPECT_TRUE(steps.empty()) << "no message again";
  EXPECT_EQ(s().cdsSoliSupriCDTIPOSUPRI->AsString(), "005");
  EXPECT_NE(s().FocusedControl(), s().dbeCdTipoSup);
}

// A page chosen from the menu by its letters (Alt+O, D) takes the focus along, so the next
// keys reach a control in sight.
TEST_F(KeyboardWalkTest, APageChosenFromTheMenuByKeysTakesTheFocusAlong) {
  openConfirmingTheFilterByEnter();
  ASSERT_FALSE(HasFatalFailure());
  press(Qt::Key_Return);  // the current row on the form page
  ASSERT_EQ(s().pgcPadrao->ActivePage(), s().tshFormulario);
  press(Qt::Key_O, Qt::AltModifier);
  QWidget* menu = QApplication::activePopupWidget();
  ASSERT_NE(menu, nullptr) << "Alt+O opens Operação";
  QTest::keyClick(menu, Qt::Key_D);
  settle();
  activate();
  settle();
  ASSERT_EQ(s().pgcPadrao->ActivePage(), s().tshDadosAdic);
  ASSERT_NE(s().FocusedControl(), nullptr);
  EXPECT_TRUE(s().FocusedControl()->Showing()) << s().FocusedControl()->Name().toStdString();
  EXPECT_TRUE(view()->widgetOf(s().FocusedControl())->hasFocus());
  // On the page's first control when one may take it (a request the operator may change),
  // else on the page tabs.
  bool pageTakesIt = false;
  for (TControl* control : s().TabOrderedControls())
    pageTakesIt = pageTakesIt || (control->IsInside(s().tshDadosAdic) && control->CanFocus());
  EXPECT_EQ(s().FocusedControl()->IsInside(s().tshDadosAdic), pageTakesIt)
      << s().FocusedControl()->Name().toStdString();
}

}  // namespace
