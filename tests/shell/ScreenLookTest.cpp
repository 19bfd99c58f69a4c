// How the real screen looks and reads on the desktop: numbers at the right in one locale, a
// small window that scrolls to every control, the menus' mnemonics, the required fields.
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>

#include "filter/Cli_Rqm00501.h"
#include "shell/FormView.h"
#include "shell/GridView.h"
#include "shell/MainWindow.h"
#include "shell/OffThreadCalls.h"
#include "shell/ShellSettings.h"
#include "tests/screen/ScreenSession.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using rqm::shell::FormView;
using rqm::shell::GridWidget;
using rqm::test::settle;

class ScreenLookTest : public rqm::harness::ScreenSession {
 protected:
  ScreenLookTest() : locale_(QLocale()) {
    rqm::test::qtApplication();
    rqm::shell::installOffThreadCalls();
    // As rqm-host sets it: the settings' locale, the system's, else Brazilian Portuguese.
    QLocale::setDefault(rqm::shell::screenLocale({}));
  }
  ~ScreenLookTest() override {
    QLocale::setDefault(locale_);
    rqm::shell::removeOffThreadCalls();
  }
  std::unique_ptr<FormView> openView(QSize size) {
    openAs(QStringLiteral("ADMIN"));
    auto view = std::make_unique<FormView>(s());
    view->resize(size);
    view->show();
    QApplication::setActiveWindow(view.get());
    settle();
    return view;
  }

 private:
  QLocale locale_;
};

// The columns of text drawn darker than `threshold` in a part of an image: where a text stands.
std::pair<int, int> inkColumns(const QImage& image, const QRect& part, int threshold = 128) {
  int left = part.right() + 1, right = part.left() - 1;
  for (int y = part.top(); y <= part.bottom(); ++y)
    for (int x = part.left(); x <= part.right(); ++x)
      if (qGray(image.pixel(x, y)) < threshold) {
        left = qMin(left, x);
        right = qMax(right, x);
      }
  return {left, right};
}

TEST_F(ScreenLookTest, AmountsStandAtTheRightInTheScreensOneLocale) {
  const QLocale locale;
  if (QLocale::system().language() == QLocale::C) {
    EXPECT_EQ(locale.name(), "pt_BR");
  }
  auto view = openView({1200, 620});
  auto* list = dynamic_cast<GridWidget*>(view->widgetOf(s().dbgPadrao));
  ASSERT_NE(list, nullptr);
  int valor = -1;
  for (int c = 0; c < s().dbgPadrao->ColumnCount(); ++c)
    if (s().dbgPadrao->Columns(c).FieldName == QLatin1String("VRAPROVADOSUP")) valor = c;
  ASSERT_GE(valor, 0);
  int row = -1;
  for (int r = 0; r < s().dbgPadrao->RowCount() && row < 0; ++r)
    if (!s().dbgPadrao->CellText(r, valor).isEmpty()) row = r;
  ASSERT_GE(row, 0) << "a request with an amount in the list";
  const QString amount = s().dbgPadrao->CellText(row, valor);
  bool ok = false;
  const double value = locale.toDouble(amount, &ok);
  EXPECT_TRUE(ok) << amount.toStdString();
  EXPECT_EQ(amount, locale.toString(value, 'f', 2)) << "the screen's locale";
  EXPECT_EQ(s().dbgPadrao->Columns(valor).TextAlignment(), TAlignment::taRightJustify);

  // Read back from what was painted: the amount's ink ends at the cell's right edge.
  const QImage painted = list->viewport()->grab().toImage();
  const QRect cell = list->cellRect(row, valor).adjusted(1, 1, -2, -2);
  const auto [left, right] = inkColumns(painted, cell);
  ASSERT_LE(left, right) << "the amount shows";
  EXPECT_GE(right, cell.right() - 6) << "at the right";
  EXPECT_GT(left, cell.left() + cell.width() / 3) << "not at the left";

  // The same locale for dates: the list's dates are day/month/year.
  for (int c = 0; c < s().dbgPadrao->ColumnCount(); ++c)
    if (s().dbgPadrao->Columns(c).FieldName.startsWith(QLatin1String("DT")))
      for (int r = 0; r < s().dbgPadrao->RowCount(); ++r)
        if (const QString date = s().dbgPadrao->CellText(r, c); !date.isEmpty()) {
          EXPECT_TRUE(
              QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}")).match(date).hasMatch())
              << date.toStdString();
        }

  // The total on the form page, and the item grid's numbers.
  if (s().dbgPadrao->Row() != row) {
    ASSERT_TRUE(s().dbgPadrao->UserSelectRow(row));
  }
  ASSERT_TRUE(s().pgcPadrao->UserSelectPage(s().tshFormulario));
  settle();
  auto* total = qobject_cast<QLineEdit*>(view->widgetOf(s().dbeVrTotal));
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->text(), amount);
  EXPECT_TRUE(total->alignment() & Qt::AlignRight);
  const QImage field = total->grab().toImage();
  const auto [fieldLeft, fieldRight] = inkColumns(field, field.rect().adjusted(3, 3, -3, -3));
  ASSERT_LE(fieldLeft, fieldRight);
  EXPECT_GT(fieldLeft, field.width() / 3) << "the total's digits at the right";
  for (const char* name : {"QTPRODSOLISUP", "VRITEMSOLISUP", "VRTOTAL", "VRLIMITESOLISUP"})
    for (int c = 0; c < s().dbgItensSol->ColumnCount(); ++c)
      if (s().dbgItensSol->Columns(c).FieldName == QLatin1String(name)) {
        EXPECT_EQ(s().dbgItensSol->Columns(c).TextAlignment(), TAlignment::taRightJustify) << name;
      }
}

// At 800x540 every control of every page can be scrolled into sight; the tool bar and the
// navigator stay in sight without scrolling.
TEST_F(ScreenLookTest, ASmallWindowScrollsToEveryControl) {
  auto view = openView({800, 540});
  for (QWidget* bar : {view->widgetOf(s().panMenu), view->widgetOf(s().panNavigator)}) {
    const QRect shown(bar->mapTo(view.get(), QPoint(0, 0)), bar->size());
    EXPECT_TRUE(view->rect().contains(shown)) << bar->objectName().toStdString();
  }
  for (TTabSheet* page : s().pgcPadrao->Pages()) {
    if (!page->Enabled() || !page->TabVisible()) continue;
    if (s().pgcPadrao->ActivePage() != page) {
      ASSERT_TRUE(s().pgcPadrao->UserSelectPage(page)) << page->Name().toStdString();
    }
    settle();
    auto* area = qobject_cast<QScrollArea*>(view->pageHolder(page));
    ASSERT_NE(area, nullptr);
    for (TComponent* component : s().Components()) {
      auto* control = dynamic_cast<TControl*>(component);
      if (!control || !control->IsInside(page) || !control->Showing()) continue;
      if (dynamic_cast<TWinControl*>(control) && !dynamic_cast<TDBGrid*>(control)) continue;
      QWidget* widget = view->widgetOf(control);
      // The whole control, not only a text's cursor as ensureWidgetVisible does.
      const QRect onPage(widget->mapTo(area->widget(), QPoint(0, 0)), widget->size());
      area->ensureVisible(onPage.center().x(), onPage.center().y(), onPage.width() / 2 + 1,
                          onPage.height() / 2 + 1);
      settle();
      const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
      const QRect sight = area->viewport()->rect();
      EXPECT_TRUE(sight.intersects(shown)) << control->Name().toStdString();
      if (shown.width() <= sight.width() && shown.height() <= sight.height()) {
        EXPECT_TRUE(sight.contains(shown)) << control->Name().toStdString();
      }
    }
  }
}

// A field the operator must fill says so in its tip as well as in its colour; a closed
// command says why, where the record's state tells.
TEST_F(ScreenLookTest, TipsSayWhatIsRequiredAndWhyACommandIsClosed) {
  auto view = openView({1000, 620});
  ASSERT_FALSE(s().sbtConfirmar->Enabled());
  EXPECT_EQ(view->widgetOf(s().sbtConfirmar)->toolTip(), "Não há registro em edição.");
  ASSERT_TRUE(s().sbtIncluir->UserClick());
  settle();
  ASSERT_FALSE(s().sbtAlterar->Enabled());
  EXPECT_EQ(view->widgetOf(s().sbtAlterar)->toolTip(),
            "Confirme ou cancele antes o registro em edição.");
  EXPECT_EQ(view->widgetOf(s().sbtConfirmar)->toolTip(), "Confirmar");
  settle();
  for (TControl* control :
       {static_cast<TControl*>(s().dbeCdFiliSolicitante), static_cast<TControl*>(s().dbeCdTipoSup),
        static_cast<TControl*>(s().dbeCdFornecedBene)})
    EXPECT_TRUE(view->widgetOf(control)->toolTip().contains(QStringLiteral("obrigatório")))
        << control->Name().toStdString();
  EXPECT_FALSE(
      view->widgetOf(s().dbeCdCtrCusto)->toolTip().contains(QStringLiteral("obrigatório")));
  EXPECT_FALSE(
      view->widgetOf(s().mmoObservacao)->toolTip().contains(QStringLiteral("obrigatório")));
}

// The letter after "&" of a menu text, or none.
QChar mnemonicOf(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i)
    if (text[i] == QLatin1Char('&')) {
      if (text[i + 1] == QLatin1Char('&')) {
        ++i;
        continue;
      }
      return text[i + 1].toLower();
    }
  return {};
}

void expectUniqueMnemonics(const QList<QAction*>& actions, const QString& where) {
  QSet<QChar> seen;
  for (QAction* action : actions) {
    if (action->isSeparator() || action->text().isEmpty()) continue;
    const QChar letter = mnemonicOf(action->text());
    EXPECT_FALSE(letter.isNull()) << where.toStdString() << ": " << action->text().toStdString();
    EXPECT_FALSE(seen.contains(letter))
        << where.toStdString() << ": " << action->text().toStdString();
    seen.insert(letter);
    if (QMenu* sub = action->menu()) expectUniqueMnemonics(sub->actions(), action->text());
  }
}

TEST_F(ScreenLookTest, EveryMenuHasItsOwnMnemonics) {
  auto view = openView({1000, 620});
  ASSERT_NE(view->menuBar(), nullptr);
  // The frame's menu bar and the screen's are in one window: their letters must differ too.
  rqm::PackageLoader none(QStringLiteral("/nonexistent/libPkg.so"));
  rqm::shell::QtUserInterface desktop;
  rqm::shell::MainWindow frame(none, desktop);
  expectUniqueMnemonics(frame.menuBar()->actions() + view->menuBar()->actions(), "menu bar");
}

}  // namespace
