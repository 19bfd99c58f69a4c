// The multi-document frame: forms shown in it become child windows, closing a child window
// closes (hides) its form, and the frame closes only when its forms let it.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "host/services/PackageLoader.h"
#include "shell/FormView.h"
#include "shell/LoginDialog.h"
#include "shell/MainWindow.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using rqm::shell::MainWindow;
using rqm::shell::QtUserInterface;

class FrameTest : public ::testing::Test {
 protected:
  FrameTest() : package("/nonexistent/libPkg.so"), scope(ui) {
    rqm::test::qtApplication();
    frame = std::make_unique<MainWindow>(package, ui);
    ui.setFormHost(frame.get());
    ui.setMainWindow(frame.get());
    frame->show();
    form = rqm::createForm<rqm::test::frmPedido>();
  }
  ~FrameTest() override {
    ui.setFormHost(nullptr);
    ui.setMainWindow(nullptr);
    frame.reset();  // the views go before the form
    form.reset();
  }

  rqm::PackageLoader package;
  QtUserInterface ui;
  rqm::UserInterfaceScope scope;
  std::unique_ptr<MainWindow> frame;
  std::unique_ptr<rqm::test::frmPedido> form;
};

TEST_F(FrameTest, AFormShownIsAChildWindowAndItsCloseBoxHidesIt) {
  form->Show();
  rqm::test::settle();
  ASSERT_NE(frame->viewOf(*form), nullptr);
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

}  // namespace

namespace {

// The password check of the dialog: the demo's rule, and who was asked.
struct FakeSignIn {
  QStringList asked;
  QString operator()(const QString& code, const QString& password) {
    asked.append(code + QLatin1Char('/') + password);
    return password == code.toLower() + QStringLiteral("-demo") ? QString()
                                                                : QStringLiteral("Senha inválida.");
  }
};

TEST(LoginDialogTest, TheOperatorIsChosenAndSignsInWithHisPasswordUsingTheKeyboard) {
  rqm::test::qtApplication();
  FakeSignIn signIn;
  rqm::shell::LoginDialog login({{"ADMIN", "Administrador"}, {"ANA", "Ana Paula Souza"}}, {},
                                std::ref(signIn));
  QTimer::singleShot(0, &login, [&login] {
    auto* list = login.findChild<QListWidget*>();
    auto* password = login.findChild<QLineEdit*>(QStringLiteral("password"));
    if (!list || !password) return login.reject();
    EXPECT_EQ(login.focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);  // no password yet: nothing happens
    EXPECT_TRUE(login.isVisible());
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(login.focusWidget(), password);
    QTest::keyClicks(password, "errada");
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(login.isVisible()) << "a refused password keeps the dialog";
    EXPECT_TRUE(login.findChild<QLabel*>(QStringLiteral("refusal"))->isVisible());
    EXPECT_EQ(password->text(), "");
    EXPECT_TRUE(login.grab().save(rqm::test::screenshotDir() + "/login-refused.png"));
    QTest::keyClicks(password, "ana-demo");
    QTest::keyClick(password, Qt::Key_Return);
  });
  EXPECT_EQ(login.exec(), QDialog::Accepted);
  EXPECT_EQ(login.chosen().code, "ANA");
  EXPECT_EQ(login.chosen().name, "Ana Paula Souza");
  EXPECT_EQ(login.password(), "ana-demo");
  EXPECT_EQ(signIn.asked, QStringList({"ANA/errada", "ANA/ana-demo"}));
}

TEST(LoginDialogTest, AGivenOperatorIsTheOnlyOneOfferedAndTheFocusWaitsOnHisPassword) {
  rqm::test::qtApplication();
  FakeSignIn signIn;
  rqm::shell::LoginDialog login({{"ADMIN", "Administrador"}, {"ANA", "Ana Paula Souza"}},
                                QStringLiteral("ADMIN"), std::ref(signIn));
  QTimer::singleShot(0, &login, [&login] {
    auto* password = login.findChild<QLineEdit*>(QStringLiteral("password"));
    if (!password) return login.reject();
    EXPECT_EQ(login.findChild<QListWidget*>()->count(), 1);
    EXPECT_EQ(login.focusWidget(), password);
    QTest::keyClicks(password, "admin-demo");
    QTest::keyClick(password, Qt::Key_Return);
  });
  EXPECT_EQ(login.exec(), QDialog::Accepted);
  EXPECT_EQ(login.chosen().code, "ADMIN");
}

}  // namespace
