// The session process as the page's side of the protocol sees it: the real package, the real
// application server over SQLite and over Firebird, and the person's operations as the page sends
// them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "WebTestSupport.h"

namespace rqm::webtest {
namespace {

QString typeOf(const QJsonObject& m) {
  return m.value(QStringLiteral("type")).toString();
}

auto ofType(const char* type) {
  return [type](const QJsonObject& m) { return typeOf(m) == QLatin1String(type); };
}

QJsonObject op(const QString& kind, const QString& form, const QString& control = {}) {
  QJsonObject json{{QStringLiteral("op"), kind}, {QStringLiteral("form"), form}};
  if (!control.isEmpty()) json[QStringLiteral("control")] = control;
  return json;
}

const QString kScreen = QStringLiteral("frmSoliSupri");
const QString kFilter = QStringLiteral("frmFiltroSoliSupri");

class SessionProtocolTest : public ::testing::TestWithParam<harness::ScreenDatabaseKind> {
 protected:
  void SetUp() override {
    if (!databaseAvailable(GetParam())) GTEST_SKIP() << "no Firebird test server configured";
    backend = std::make_unique<DemoBackend>(GetParam());
    // A server that went away is noticed within seconds, not the desktop's half minute.
    ::setenv("RQM_NET_READ_TIMEOUT_MS", "4000", 0);
    session = std::make_unique<SessionClient>(*backend, QStringLiteral("ADMIN"),
                                              QStringLiteral("admin-demo"));
    session->waitFor(ofType("ready"));
    session->send({{QStringLiteral("op"), QStringLiteral("attach")}});
    picture = session->waitFor(ofType("picture"));
  }

  // Confirms the filter dialog the screen opens with, and waits for the list.
  void confirmFilter() {
    session->exchange(op(QStringLiteral("click"), kFilter, QStringLiteral("sbtConfirma")));
    ASSERT_FALSE(formOpen(session->received, kFilter));
  }

  std::unique_ptr<DemoBackend> backend;
  std::unique_ptr<SessionClient> session;
  QJsonObject picture;
};

TEST_P(SessionProtocolTest, FirstPictureHoldsTheScreenAndTheFilterDialogOverIt) {
  const QJsonArray forms = picture.value(QStringLiteral("forms")).toArray();
  ASSERT_EQ(forms.size(), 2);
  const QJsonObject screen = forms[0].toObject(), filter = forms[1].toObject();
  EXPECT_EQ(screen.value(QStringLiteral("name")).toString(), kScreen);
  EXPECT_FALSE(screen.value(QStringLiteral("modal")).toBool());
  EXPECT_EQ(filter.value(QStringLiteral("name")).toString(), kFilter);
  EXPECT_TRUE(filter.value(QStringLiteral("modal")).toBool());
  EXPECT_EQ(screen.value(QStringLiteral("caption")).toString(),
            QStringLiteral("Solicitação de Suprimento"));
  // Every control comes with its declaration and its state.
  const QJsonArray declared = screen.value(QStringLiteral("declaration"))
                                  .toObject()
                                  .value(QStringLiteral("controls"))
                                  .toArray();
  EXPECT_EQ(declared.size(), screen.value(QStringLiteral("controls")).toObject().size());
  bool sawGrid = false;
  for (const QJsonValue& d : declared)
    if (d.toObject().value(QStringLiteral("name")).toString() == QLatin1String("dbgPadrao")) {
      sawGrid = true;
      EXPECT_EQ(d.toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("grid"));
      EXPECT_EQ(d.toObject().value(QStringLiteral("align")).toString(), QStringLiteral("client"));
    }
  // The total is an amount: written at the right of its field.
  QString totalAlign;
  for (const QJsonValue& d : declared)
    if (d.toObject().value(QStringLiteral("name")).toString() == QLatin1String("dbeVrTotal"))
      totalAlign = d.toObject().value(QStringLiteral("textAlign")).toString();
  EXPECT_EQ(totalAlign, QStringLiteral("right"));
  EXPECT_TRUE(sawGrid);
  // The filter's dates are the screen's, in Brazilian formats.
  const QString from = controlIn({picture}, kFilter, QStringLiteral("depDeSol"))
                           .value(QStringLiteral("text"))
                           .toString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(from).hasMatch())
      << from.toStdString();
}

TEST_P(SessionProtocolTest, ConfirmingTheFilterClosesItAndFillsTheListAsChanges) {
  confirmFilter();
  const QJsonObject grid = controlIn(session->received, kScreen, QStringLiteral("dbgPadrao"));
  EXPECT_GE(grid.value(QStringLiteral("rowCount")).toInt(), 4);
  EXPECT_EQ(grid.value(QStringLiteral("row")).toInt(), 0);
  // The rows are drawn as the model's canvas paints them: the first request's branch, and an
  // amount that stands at the right of its cell as on the desktop.
  bool branch = false, amount = false;
  for (const QJsonValue& v : grid.value(QStringLiteral("ops")).toArray()) {
    const QJsonObject o = v.toObject();
    const QString text = o.value(QStringLiteral("t")).toString();
    if (text == QLatin1String("0001")) {
      branch = true;
      EXPECT_FALSE(o.contains(QStringLiteral("a")));
    }
    if (text == QLatin1String("450,00")) {
      amount = true;
      EXPECT_EQ(o.value(QStringLiteral("a")).toString(), QStringLiteral("right"));
      EXPECT_EQ(o.value(QStringLiteral("cell")).toArray().size(), 4);
    }
  }
  EXPECT_TRUE(branch);
  EXPECT_TRUE(amount);
  const QList<QJsonObject> moved =
      session->exchange({{QStringLiteral("op"), QStringLiteral("key")},
                         {QStringLiteral("form"), kScreen},
                         {QStringLiteral("control"), QStringLiteral("dbgPadrao")},
                         {QStringLiteral("key"), QStringLiteral("Down")}});
  const QJsonObject after = controlIn(session->received, kScreen, QStringLiteral("dbgPadrao"));
  EXPECT_EQ(after.value(QStringLiteral("row")).toInt(), 1);
  // Later messages carry only what changed, and of a control only the members that changed:
  // never the grid's columns again, never a caption that stayed.
  int declared = 0;
  for (const QJsonValue& f : picture.value(QStringLiteral("forms")).toArray())
    if (f.toObject().value(QStringLiteral("name")).toString() == kScreen)
      declared = int(f.toObject()
                         .value(QStringLiteral("declaration"))
                         .toObject()
                         .value(QStringLiteral("controls"))
                         .toArray()
                         .size());
  int changed = 0;
  for (const QJsonObject& m : moved) {
    if (typeOf(m) != QLatin1String("changes")) continue;
    for (const QJsonValue& f : m.value(QStringLiteral("forms")).toArray()) {
      const QJsonObject controls = f.toObject().value(QStringLiteral("controls")).toObject();
      changed += int(controls.size());
      const QJsonObject grid = controls.value(QStringLiteral("dbgPadrao")).toObject();
      EXPECT_FALSE(grid.contains(QStringLiteral("columns")));
      for (auto it = controls.begin(); it != controls.end(); ++it)
        EXPECT_FALSE(it.value().toObject().contains(QStringLiteral("caption")) &&
                     it.value().toObject().size() == 1 &&
                     it.value().toObject().value(QStringLiteral("caption")) ==
                         controlIn({picture}, kScreen, it.key()).value(QStringLiteral("caption")))
            << it.key().toStdString();
    }
  }
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, declared);
}

TEST_P(SessionProtocolTest, TheModelsRefusalsShowAsModalDialogsAndHoldEverythingElse) {
  // "Lista" without a list: confirming refuses with the model's message.
  session->exchange(op(QStringLiteral("click"), kFilter, QStringLiteral("rbtTipoSupList")));
  EXPECT_TRUE(controlIn(session->received, kFilter, QStringLiteral("btnPesqTipoSup"))
                  .value(QStringLiteral("enabled"))
                  .toBool());
  const int confirm =
      session->send(op(QStringLiteral("click"), kFilter, QStringLiteral("sbtConfirma")));
  const QJsonObject dialog = session->waitFor(ofType("dialog"));
  EXPECT_EQ(dialog.value(QStringLiteral("kind")).toString(), QStringLiteral("message"));
  EXPECT_EQ(dialog.value(QStringLiteral("dlgType")).toString(), QStringLiteral("error"));
  EXPECT_FALSE(dialog.value(QStringLiteral("text")).toString().isEmpty());
  // While it is open nothing but its answer is taken.
  const QJsonObject refused = session->answerTo(
      session->send(op(QStringLiteral("click"), kFilter, QStringLiteral("sbtCancela"))));
  EXPECT_EQ(typeOf(refused), QStringLiteral("refused"));
  const QJsonObject wrong =
      session->answerTo(session->send({{QStringLiteral("op"), QStringLiteral("answer")},
                                       {QStringLiteral("dialog"), 999},
                                       {QStringLiteral("result"), 1}}));
  EXPECT_EQ(typeOf(wrong), QStringLiteral("refused"));
  session->answerTo(session->send({{QStringLiteral("op"), QStringLiteral("answer")},
                                   {QStringLiteral("dialog"), dialog.value(QStringLiteral("id"))},
                                   {QStringLiteral("result"), 1}}));
  EXPECT_EQ(typeOf(session->answerTo(confirm)), QStringLiteral("done"));
  EXPECT_TRUE(formOpen(session->received, kFilter));

  // The multi-row pick: only keys that were offered come back to the module.
  const int pick =
      session->send(op(QStringLiteral("click"), kFilter, QStringLiteral("btnPesqTipoSup")));
  const QJsonObject list = session->waitFor([](const QJsonObject& m) {
    return typeOf(m) == QLatin1String("dialog") &&
           m.value(QStringLiteral("kind")).toString() == QLatin1String("pick");
  });
  const QJsonArray keys = list.value(QStringLiteral("keys")).toArray();
  ASSERT_FALSE(keys.isEmpty());
  session->send({{QStringLiteral("op"), QStringLiteral("answer")},
                 {QStringLiteral("dialog"), list.value(QStringLiteral("id"))},
                 {QStringLiteral("keys"), QJsonArray{keys[0], QStringLiteral("'; DROP TABLE x")}}});
  EXPECT_EQ(typeOf(session->answerTo(pick)), QStringLiteral("done"));
  confirmFilter();
}

// A hostile page: made-up forms, controls and operations, oversized and malformed input. Each
// is refused with a reason, and the session goes on as before.
TEST_P(SessionProtocolTest, MadeUpOperationsAreRefusedWithoutHarm) {
  const QString huge(5000, QLatin1Char('9'));
  const struct {
    const char* what;
    QJsonObject op;
  } cases[] = {
      {"no such form", op(QStringLiteral("click"), QStringLiteral("frmNada"), QStringLiteral("x"))},
      {"no such control", op(QStringLiteral("click"), kFilter, QStringLiteral("btnNada"))},
      {"behind the modal dialog",
       op(QStringLiteral("click"), kScreen, QStringLiteral("sbtIncluir"))},
      {"an operation the control does not take",
       op(QStringLiteral("page"), kFilter, QStringLiteral("sbtConfirma"))},
      {"a disabled control",
       op(QStringLiteral("click"), kFilter, QStringLiteral("btnPesqTipoSup"))},
      {"no such operation", op(QStringLiteral("explode"), kFilter, QStringLiteral("depDeSol"))},
      {"oversized typing", QJsonObject{{QStringLiteral("op"), QStringLiteral("type")},
                                       {QStringLiteral("form"), kFilter},
                                       {QStringLiteral("control"), QStringLiteral("depDeSol")},
                                       {QStringLiteral("text"), huge}}},
      {"a cell that is not there",
       QJsonObject{{QStringLiteral("op"), QStringLiteral("cell")},
                   {QStringLiteral("form"), kFilter},
                   {QStringLiteral("control"), QStringLiteral("depDeSol")},
                   {QStringLiteral("row"), 5}}},
      {"an answer to no dialog", QJsonObject{{QStringLiteral("op"), QStringLiteral("answer")},
                                             {QStringLiteral("dialog"), 1}}},
  };
  const QString before = controlIn(session->received, kFilter, QStringLiteral("depDeSol"))
                             .value(QStringLiteral("text"))
                             .toString();
  for (const auto& c : cases) {
    const QJsonObject answer = session->answerTo(session->send(c.op));
    EXPECT_EQ(typeOf(answer), QStringLiteral("refused")) << c.what;
    EXPECT_FALSE(answer.value(QStringLiteral("reason")).toString().isEmpty()) << c.what;
  }
  // Lines that are no message at all.
  session->process().writeLine(QByteArray(70 * 1024, 'x'));
  session->process().writeLine("{not json");
  session->process().writeLine("[1,2,3]");
  int refusals = 0;
  for (int i = 0; i < 3; ++i) {
    session->waitFor([&](const QJsonObject& m) {
      return typeOf(m) == QLatin1String("refused") && m.value(QStringLiteral("seq")).isNull() &&
             ++refusals > i;
    });
  }
  EXPECT_EQ(controlIn(session->received, kFilter, QStringLiteral("depDeSol"))
                .value(QStringLiteral("text"))
                .toString(),
            before);
  // Nothing was harmed: the screen works on.
  confirmFilter();
  EXPECT_GE(controlIn(session->received, kScreen, QStringLiteral("dbgPadrao"))
                .value(QStringLiteral("rowCount"))
                .toInt(),
            4);
}

TEST_P(SessionProtocolTest, TypingGoesThroughTheModelAndTabMovesTheFocusInTabOrder) {
  session->exchange(op(QStringLiteral("focus"), kFilter, QStringLiteral("depDeSol")));
  EXPECT_EQ(controlIn(session->received, kFilter, QStringLiteral("depDeSol"))
                .value(QStringLiteral("focused"))
                .toBool(),
            true);
  // Entering selects the whole date; typing replaces it through the model, which refuses the
  // letter, and Tab then moves on to the next control in the form's order.
  QJsonObject typing{{QStringLiteral("op"), QStringLiteral("type")},
                     {QStringLiteral("form"), kFilter},
                     {QStringLiteral("control"), QStringLiteral("depDeSol")},
                     {QStringLiteral("text"), QStringLiteral("01x122026")}};
  session->exchange(typing);
  const QString text = controlIn(session->received, kFilter, QStringLiteral("depDeSol"))
                           .value(QStringLiteral("text"))
                           .toString();
  EXPECT_FALSE(text.contains(QLatin1Char('x'))) << text.toStdString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("01"))) << text.toStdString();
  session->exchange({{QStringLiteral("op"), QStringLiteral("key")},
                     {QStringLiteral("form"), kFilter},
                     {QStringLiteral("control"), QStringLiteral("depDeSol")},
                     {QStringLiteral("key"), QStringLiteral("Tab")}});
  EXPECT_TRUE(controlIn(session->received, kFilter, QStringLiteral("depAteSol"))
                  .value(QStringLiteral("focused"))
                  .toBool());
  EXPECT_FALSE(controlIn(session->received, kFilter, QStringLiteral("depDeSol"))
                   .value(QStringLiteral("focused"))
                   .toBool());
}

// A modal form that an operation opens (Ctrl+L, the filter again) shows in the page before the
// session waits for the person; its operation ends once the form closes.
TEST_P(SessionProtocolTest, AShortCutOpensTheFilterAgainAsAModalForm) {
  confirmFilter();
  const int shortCut = session->send({{QStringLiteral("op"), QStringLiteral("shortcut")},
                                      {QStringLiteral("form"), kScreen},
                                      {QStringLiteral("keys"), QStringLiteral("ctrl+l")}});
  session->waitFor([](const QJsonObject& m) {
    for (const QJsonValue& f : m.value(QStringLiteral("opened")).toArray())
      if (f.toObject().value(QStringLiteral("name")).toString() == kFilter &&
          f.toObject().value(QStringLiteral("modal")).toBool())
        return true;
    return false;
  });
  const QJsonObject behind = session->answerTo(
      session->send(op(QStringLiteral("click"), kScreen, QStringLiteral("sbtIncluir"))));
  EXPECT_EQ(typeOf(behind), QStringLiteral("refused"));
  session->exchange(op(QStringLiteral("click"), kFilter, QStringLiteral("sbtCancela")));
  EXPECT_EQ(typeOf(session->answerTo(shortCut)), QStringLiteral("done"));
  EXPECT_FALSE(formOpen(session->received, kFilter));
}

// The desktop's dialog keys, taken in the session: Enter in a field presses the default button,
// Escape the cancel button, Alt and a marked letter its button, Ctrl+Enter the default from
// anywhere.
TEST_P(SessionProtocolTest, DialogKeysPressTheDefaultAndCancelButtons) {
  session->exchange({{QStringLiteral("op"), QStringLiteral("type")},
                     {QStringLiteral("form"), kFilter},
                     {QStringLiteral("control"), QStringLiteral("depDeSol")},
                     {QStringLiteral("text"), QStringLiteral("\r")}});
  ASSERT_FALSE(formOpen(session->received, kFilter)) << "Enter did not confirm";
  EXPECT_GE(controlIn(session->received, kScreen, QStringLiteral("dbgPadrao"))
                .value(QStringLiteral("rowCount"))
                .toInt(),
            4);
  const struct {
    const char* what;
    QJsonObject key;
  } keys[] = {
      {"Alt+A",
       {{QStringLiteral("op"), QStringLiteral("shortcut")},
        {QStringLiteral("keys"), QStringLiteral("Alt+A")}}},
      {"Escape on a radio button",
       {{QStringLiteral("op"), QStringLiteral("key")},
        {QStringLiteral("control"), QStringLiteral("rbtTipoSupTds")},
        {QStringLiteral("key"), QStringLiteral("Escape")}}},
      {"Ctrl+Enter",
       {{QStringLiteral("op"), QStringLiteral("shortcut")},
        {QStringLiteral("keys"), QStringLiteral("Ctrl+Enter")}}},
  };
  for (const auto& k : keys) {
    const int opened = session->send({{QStringLiteral("op"), QStringLiteral("shortcut")},
                                      {QStringLiteral("form"), kScreen},
                                      {QStringLiteral("keys"), QStringLiteral("Ctrl+L")}});
    session->waitFor([](const QJsonObject& m) {
      for (const QJsonValue& f : m.value(QStringLiteral("opened")).toArray())
        if (f.toObject().value(QStringLiteral("name")).toString() == kFilter) return true;
      return false;
    });
    QJsonObject key = k.key;
    key[QStringLiteral("form")] = kFilter;
    session->exchange(key);
    EXPECT_EQ(typeOf(session->answerTo(opened)), QStringLiteral("done")) << k.what;
    EXPECT_FALSE(formOpen(session->received, kFilter)) << k.what;
  }
}

// The desktop's page keys, taken in the session: Ctrl+PgDown and Ctrl+Tab the next page,
// Ctrl+PgUp and Ctrl+Shift+Tab the previous one, the focus on the new page's first control when
// its own went out of sight; in the item grid, where Tab goes from cell to cell, Ctrl+Tab leaves
// the grid instead and the page stays.
TEST_P(SessionProtocolTest, PageKeysChangePagesAndCtrlTabLeavesTheItemGrid) {
  confirmFilter();
  const auto pageAndFocus = [this] {
    const QString pageShown = controlIn(session->received, kScreen, QStringLiteral("pgcPadrao"))
                                  .value(QStringLiteral("activePage"))
                                  .toString();
    QString focused;
    for (const QJsonObject& m : session->received)
      for (const QString& list : {QStringLiteral("forms"), QStringLiteral("opened")})
        for (const QJsonValue& f : m.value(list).toArray())
          if (f.toObject().value(QStringLiteral("name")).toString() == kScreen &&
              f.toObject().contains(QStringLiteral("focus")))
            focused = f.toObject().value(QStringLiteral("focus")).toString();
    return pageShown + QLatin1Char(' ') + focused;
  };
  ASSERT_EQ(pageAndFocus().toStdString(), "tshFolhaDados dbgPadrao");
  const struct {
    const char* focus;  // the control the person puts the focus on first, if any
    const char* keys;
    const char* after;
  } steps[] = {
      {nullptr, "Ctrl+PageDown", "tshFormulario dbeCdFiliSolicitada"},
      {nullptr, "Ctrl+Tab", "tshDadosAdic dbeCdCliente"},
      {nullptr, "Ctrl+PageUp", "tshFormulario dbeCdFiliSolicitada"},
      {nullptr, "Ctrl+Shift+Tab", "tshFolhaDados dbgPadrao"},
      {nullptr, "Ctrl+Tab", "tshFormulario dbeCdFiliSolicitada"},
      {"dbgItensSol", "Ctrl+Tab", "tshFormulario dbeVrTotal"},
  };
  for (const auto& step : steps) {
    if (step.focus)
      session->exchange(op(QStringLiteral("focus"), kScreen, QLatin1String(step.focus)));
    session->exchange({{QStringLiteral("op"), QStringLiteral("shortcut")},
                       {QStringLiteral("form"), kScreen},
                       {QStringLiteral("keys"), QLatin1String(step.keys)}});
    EXPECT_EQ(pageAndFocus().toStdString(), step.after) << step.keys;
  }
}

// A change made through the protocol is stored, on SQLite and on Firebird alike: Ctrl+A on the
// list's request, a note typed into the memo, Ctrl+G; the database holds the note.
TEST_P(SessionProtocolTest, AChangeConfirmedWithCtrlGIsInTheDatabase) {
  confirmFilter();
  const auto shortCut = [&](const char* keys) {
    const QList<QJsonObject> answer =
        session->exchange({{QStringLiteral("op"), QStringLiteral("shortcut")},
                           {QStringLiteral("form"), kScreen},
                           {QStringLiteral("keys"), QString::fromLatin1(keys)}});
    for (const QJsonObject& m : answer)
      EXPECT_NE(typeOf(m), QStringLiteral("dialog"))
          << keys << ": " << m.value(QStringLiteral("text")).toString().toStdString();
    EXPECT_EQ(typeOf(answer.last()), QStringLiteral("done")) << keys;
  };
  shortCut("Ctrl+A");
  const QString number =
      controlIn(session->received, kScreen, QStringLiteral("dbeNmSol")).value("text").toString();
  ASSERT_FALSE(number.isEmpty());
  const QString before =
      backend->database()
          .scalar(QStringLiteral("SELECT DSOBSSOLISUP FROM SOLISUPRI WHERE CDFILISOLI = '0001' "
                                 "AND NRSOLISUPRI = ?"),
                  {number})
          .toString();
  EXPECT_EQ(typeOf(session->answerTo(session->send(
                op(QStringLiteral("focus"), kScreen, QStringLiteral("mmoObservacao"))))),
            QStringLiteral("done"));
  QJsonObject type = op(QStringLiteral("type"), kScreen, QStringLiteral("mmoObservacao"));
  type[QStringLiteral("text")] = QStringLiteral(" revista");
  EXPECT_EQ(typeOf(session->answerTo(session->send(type))), QStringLiteral("done"));
  shortCut("Ctrl+G");
  EXPECT_EQ(backend->database()
                .scalar(QStringLiteral("SELECT DSOBSSOLISUP FROM SOLISUPRI WHERE CDFILISOLI = "
                                       "'0001' AND NRSOLISUPRI = ?"),
                        {number})
                .toString()
                .trimmed(),
            (before + QStringLiteral(" revista")).trimmed());
}

// Closing the screen with a change typed in asks first, as on the desktop; Escape at the question
// keeps the screen and the change.
TEST_P(SessionProtocolTest, ClosingWithAPendingChangeAsksFirst) {
  confirmFilter();
  session->exchange({{QStringLiteral("op"), QStringLiteral("shortcut")},
                     {QStringLiteral("form"), kScreen},
                     {QStringLiteral("keys"), QStringLiteral("Ctrl+A")}});
  session->exchange(op(QStringLiteral("focus"), kScreen, QStringLiteral("mmoObservacao")));
  QJsonObject type = op(QStringLiteral("type"), kScreen, QStringLiteral("mmoObservacao"));
  type[QStringLiteral("text")] = QStringLiteral(" revista");
  session->exchange(type);
  const int close = session->send(op(QStringLiteral("close"), kScreen, QString()));
  const QJsonObject question = session->waitFor(ofType("dialog"));
  EXPECT_EQ(question.value(QStringLiteral("dlgType")).toString(), QStringLiteral("confirmation"));
  session->send({{QStringLiteral("op"), QStringLiteral("answer")},
                 {QStringLiteral("dialog"), question.value(QStringLiteral("id"))},
                 {QStringLiteral("result"), -1}});
  EXPECT_EQ(typeOf(session->answerTo(close)), QStringLiteral("done"));
  EXPECT_TRUE(controlIn(session->received, kScreen, QStringLiteral("mmoObservacao"))
                  .value(QStringLiteral("text"))
                  .toString()
                  .endsWith(QStringLiteral(" revista")));
  for (const QJsonObject& m : session->received)
    EXPECT_FALSE(m.value(QStringLiteral("closed")).toArray().contains(kScreen));
}

// The application server goes away while the operator confirms the filter: the module's own
// message shows as a modal dialog, nothing is lost, and the session answers on.
TEST_P(SessionProtocolTest, TheServerGoneDuringAConfirmShowsTheModulesMessage) {
  backend->stopServer();
  const int confirm =
      session->send(op(QStringLiteral("click"), kFilter, QStringLiteral("sbtConfirma")));
  const QJsonObject dialog = session->waitFor(ofType("dialog"), 60000);
  EXPECT_EQ(dialog.value(QStringLiteral("dlgType")).toString(), QStringLiteral("error"));
  EXPECT_FALSE(dialog.value(QStringLiteral("text")).toString().isEmpty());
  session->send({{QStringLiteral("op"), QStringLiteral("answer")},
                 {QStringLiteral("dialog"), dialog.value(QStringLiteral("id"))},
                 {QStringLiteral("result"), 1}});
  EXPECT_EQ(typeOf(session->answerTo(confirm)), QStringLiteral("done"));
  EXPECT_TRUE(session->process().running());
  const QJsonObject focus = session->answerTo(
      session->send(op(QStringLiteral("focus"), kFilter, QStringLiteral("depDeSol"))));
  EXPECT_EQ(typeOf(focus), QStringLiteral("done"));
}

// The session ends when the web host closes its input, modal dialog open or not.
TEST_P(SessionProtocolTest, TheProcessEndsWhenItsInputCloses) {
  session->process().closeInput();
  EXPECT_EQ(session->process().wait(10000), 0);
}

INSTANTIATE_TEST_SUITE_P(OnBoth, SessionProtocolTest,
                         ::testing::Values(harness::ScreenDatabaseKind::Sqlite,
                                           harness::ScreenDatabaseKind::Firebird),
                         databaseName);

}  // namespace
}  // namespace rqm::webtest
