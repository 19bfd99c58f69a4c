// The desktop's user-interface port: message boxes, the search dialogs with type-to-filter, the
// names of saved options and modal forms, answered as a person would on the dialogs.
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "shell/FormView.h"
#include "shell/QtUserInterface.h"
#include "shell/SearchDialog.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using rqm::shell::QtUserInterface;
using rqm::shell::SearchDialog;

// Opens the port's dialogs with real calls and answers them from inside, since such a call returns
// only once its dialog is closed. Each test therefore arms onNextDialog() first and makes the ui
// call second; the port's onDialogShown hook then runs the answer on the open dialog, with key
// presses, clicks or accept and reject. What an answer records in local variables can be checked
// after the call has returned. The cursor and busy animation test needs no dialog and reads the
// port's state directly.
class PortTest : public ::testing::Test {
 protected:
  PortTest() : scope(ui) { rqm::test::qtApplication(); }
  ~PortTest() override { ui.onDialogShown = nullptr; }

  // Answers the next dialog with `answer`.
  void onNextDialog(std::function<void(QDialog&)> answer) {
    ui.onDialogShown = [this, answer](QDialog& dialog) {
      ui.onDialogShown = nullptr;
      shownDialog = dialog.objectName();
      answer(dialog);
    };
  }

  QtUserInterface ui;
  // Declared after `ui`, which it refers to, so it is built later and destroyed earlier.
  rqm::UserInterfaceScope scope;
  QString shownDialog;
};

// Compares captions without their mnemonic mark, so "&Sim" is found as "Sim". text() returns a
// copy, so the button keeps its mark. Gives null when no caption matches.
QAbstractButton* buttonNamed(QMessageBox& box, const QString& text) {
  for (QAbstractButton* b : box.buttons())
    if (b->text().remove('&') == text) return b;
  return nullptr;
}

TEST_F(PortTest, YesNoQuestionsReturnTheButtonThePersonPressed) {
  const struct {
    const char* press;
    int result;
  } cases[] = {{"Sim", mrYes}, {"Não", mrNo}};
  for (const auto& c : cases) {
    QString text, shownButtons;
    onNextDialog([&](QDialog& dialog) {
      // The cast is unchecked: it relies on showMessage() opening a QMessageBox.
      auto& box = static_cast<QMessageBox&>(dialog);
      text = box.text();
      for (QAbstractButton* b : box.buttons())
        shownButtons += b->text().remove('&') + ' ';
      QTest::mouseClick(buttonNamed(box, c.press), Qt::LeftButton);
    });
    EXPECT_EQ(ui.showMessage("Confirma a exclusão do registro?", mtConfirmation, mbYes | mbNo),
              c.result);
    EXPECT_EQ(text, "Confirma a exclusão do registro?");
    EXPECT_TRUE(shownButtons.contains("Sim") && shownButtons.contains("Não"))
        << shownButtons.toStdString();
  }
  // Escape presses neither button and must count as a no.
  onNextDialog([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_FALSE(ui.askYesNo("Confirma o cancelamento das alterações?"));
  QMessageBox::Icon icon{};
  onNextDialog([&](QDialog& dialog) {
    icon = static_cast<QMessageBox&>(dialog).icon();
    dialog.accept();
  });
  ui.showError("Filial não cadastrada.");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

rqm::SearchRequest filiais() {
  rqm::SearchRequest request;
  request.title = "Filial";
  request.columns = {{"CDFILIAL", "Código"}, {"NMFILIAL", "Filial"}};
  request.rows = {{"0001", "Matriz São Paulo"},
                  {"0002", "Filial Rio de Janeiro"},
                  {"0003", "Filial Belo Horizonte"}};
  // The selection starts on the first row, which the test with the Down keys counts from.
  request.currentRow = 0;
  return request;
}

TEST_F(PortTest, TheSearchFiltersAsThePersonTypesAndReturnsThePickedRow) {
  int visible = -1;
  onNextDialog([&](QDialog& dialog) {
    auto& search = static_cast<SearchDialog&>(dialog);
    QTest::keyClicks(search.filterEdit(), "rio");
    // Read while the dialog is open, because the search dialog belongs to the call and is not
    // available to the test afterwards.
    visible = search.visibleRowCount();
    QTest::keyClick(search.filterEdit(), Qt::Key_Return);
  });
  // The result is the position in request.rows, not in the filtered list: "rio" leaves one row
  // visible, the first on view, yet the answer is 1. The match also ignores case, as the row says
  // "Rio".
  EXPECT_EQ(ui.pesquisar(filiais()), std::optional<int>(1));
  EXPECT_EQ(shownDialog, "search");
  EXPECT_EQ(visible, 1);

  onNextDialog([](QDialog& dialog) {
    auto& search = static_cast<SearchDialog&>(dialog);
    // The keys go to the filter field but move the selection in the list: from row 0, two Downs
    // reach row 2.
    QTest::keyClick(search.filterEdit(), Qt::Key_Down);
    QTest::keyClick(search.filterEdit(), Qt::Key_Down);
    QTest::keyClick(search.filterEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(ui.pesquisar(filiais()), std::optional<int>(2));

  onNextDialog([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_EQ(ui.pesquisar(filiais()), std::nullopt);

  // Typing on the list goes into the filter; a filter without matches picks nothing.
  onNextDialog([](QDialog& dialog) {
    auto& search = static_cast<SearchDialog&>(dialog);
    search.table()->setFocus();
    QTest::keyClicks(search.table(), "zz");
    QTest::keyClick(search.filterEdit(), Qt::Key_Return);
  });
  EXPECT_EQ(ui.pesquisar(filiais()), std::nullopt);
}

TEST_F(PortTest, TheListPickMarksRowsAndReturnsTheirKeysInRowOrder) {
  rqm::ListPickRequest request;
  request.title = "Tipo de Suprimento";
  request.columns = {{"CDTIPOSUPRI", "Código"}, {"NMTIPOSUPRI", "Tipo"}};
  request.rows = {{"001", "Viagem"}, {"002", "Material"}, {"003", "Adiantamento"}};
  request.keyField = "CDTIPOSUPRI";
  // One key for each row, in the same order; the answer is made of these keys and not of row
  // numbers.
  request.keys = {"001", "002", "003"};
  request.selectedKeys = {"002"};
  onNextDialog([](QDialog& dialog) {
    auto& pick = static_cast<SearchDialog&>(dialog);
    QTest::keyClicks(pick.filterEdit(), "adian");
    // Space marks the selected row instead of being typed into the filter; "adian" has left only
    // "Adiantamento", key 003.
    QTest::keyClick(pick.filterEdit(), Qt::Key_Space);
    pick.filterEdit()->clear();
    QTest::keyClick(pick.filterEdit(), Qt::Key_Space);  // the first row
    EXPECT_TRUE(pick.grab().save(rqm::test::screenshotDir() + "/list-pick.png"));
    pick.accept();
  });
  // The marks were made in the order 002 (given with the request), 003, 001, but come back in row
  // order. That 002 and 003 are still there shows that filtering a row out or clearing the filter
  // does not lose its mark.
  EXPECT_EQ(ui.pesquisaLista(request), std::optional<QStringList>({"001", "002", "003"}));
  onNextDialog([](QDialog& dialog) { dialog.reject(); });
  // Cancelling gives no value at all, even though the request came with 002 already marked.
  EXPECT_EQ(ui.pesquisaLista(request), std::nullopt);
}

TEST_F(PortTest, OptionSetNamesAreAskedAndChosen) {
  onNextDialog([](QDialog& dialog) {
    auto& input = static_cast<QInputDialog&>(dialog);
    input.setTextValue("  Pendentes do mês ");
    input.accept();
  });
  // The spaces around the name are trimmed, while those inside it stay.
  EXPECT_EQ(ui.nameOptionSet("RQM00501", {"Todas"}), std::optional<QString>("Pendentes do mês"));
  onNextDialog([](QDialog& dialog) {
    static_cast<QInputDialog&>(dialog).setTextValue("   ");
    dialog.accept();
  });
  // A name of spaces alone is empty once trimmed, so accepting it gives the same result as having
  // no name.
  EXPECT_EQ(ui.nameOptionSet("RQM00501", {}), std::nullopt);
  onNextDialog([](QDialog& dialog) {
    auto& input = static_cast<QInputDialog&>(dialog);
    input.setTextValue("Todas");
    input.accept();
  });
  EXPECT_EQ(ui.chooseOptionSet("RQM00501", {"Pendentes", "Todas"}),
            std::optional<QString>("Todas"));
}

TEST_F(PortTest, AModalFormRunsUntilItsFormClosesAndReturnsItsResult) {
  auto dialog = rqm::createForm<rqm::test::frmFiltroTeste>();
  onNextDialog([&](QDialog& shown) {
    // The view can be looked up only while the form is on show, so this must happen inside the
    // answer; after ShowModal() the same lookup gives null.
    rqm::shell::FormView* view = ui.viewOf(*dialog);
    ASSERT_NE(view, nullptr);
    auto* tipo = qobject_cast<QLineEdit*>(view->widgetOf(dialog->edtTipo));
    QTest::keyClicks(tipo, "001");
    EXPECT_TRUE(shown.grab().save(rqm::test::screenshotDir() + "/filter-dialog.png"));
    // The click on the form's own button is what ends ShowModal(), here with mrOk.
    QTest::mouseClick(qobject_cast<QToolButton*>(view->widgetOf(dialog->sbtConfirma)),
                      Qt::LeftButton);
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // The text typed into the widget has reached the form's control and outlives the view.
  EXPECT_EQ(dialog->edtTipo->Text(), "001");
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(ui.viewOf(*dialog), nullptr);

  // Closing the window without a button counts as a cancel. The same form is shown a second time,
  // so the first run's mrOk must not linger as its result.
  onNextDialog([](QDialog& shown) { shown.close(); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(PortTest, TheHourGlassAndTheBusyAnimationFollowThePort) {
  QWidget window;
  window.resize(400, 300);
  window.show();
  ui.setMainWindow(&window);
  ui.setCursor(TCursor::crHourGlass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Qt stacks override cursors, so a second push would need a second restore. Setting the
  // hourglass twice and the default once must still leave none.
  ui.setCursor(TCursor::crHourGlass);
  ui.setCursor(TCursor::crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ui.showBusy(1);
  ASSERT_NE(ui.busyIndicator(), nullptr);
  EXPECT_TRUE(ui.busyIndicator()->isVisible());
  // The indicator covers the whole main window, from its top left corner to its full size.
  EXPECT_EQ(ui.busyIndicator()->geometry(), window.rect());
  ui.hideBusy();
  EXPECT_FALSE(ui.busyIndicator()->isVisible());
  // `ui` belongs to the fixture and outlives this local window, so it must let go of the pointer
  // before the window is destroyed.
  ui.setMainWindow(nullptr);
}

}  // namespace
