// Combo boxes through the protocol, on the fixture package's form (tests/web/fixture): an
// editable one takes typing under the form's rules (OnKeyPress, the length limit, OnChange),
// leaving it runs its exit, which may refuse and keep the focus, and picking an item is the
// model's; a pick-only one takes a letter as the next item that starts with it. The page
// decides none of it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "WebTestSupport.h"

namespace rqm::webtest {
namespace {

const QString kForm = QStringLiteral("frmUnidades");

QString typeOf(const QJsonObject& m) {
  return m.value(QStringLiteral("type")).toString();
}

class EditableComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<SessionClient>(backend, QStringLiteral("ADMIN"),
                                              QStringLiteral("admin-demo"), RQM_FIXTURE_PACKAGE);
    session->waitFor([](const QJsonObject& m) { return typeOf(m) == QLatin1String("ready"); });
    session->send({{QStringLiteral("op"), QStringLiteral("attach")}});
    picture = session->waitFor(
        [](const QJsonObject& m) { return typeOf(m) == QLatin1String("picture"); });
  }

  QJsonObject answer(const QString& kind, const QString& control, QJsonObject members = {}) {
    members[QStringLiteral("op")] = kind;
    members[QStringLiteral("form")] = kForm;
    members[QStringLiteral("control")] = control;
    return session->answerTo(session->send(members));
  }
  void type(const QString& control, const QString& text) {
    EXPECT_EQ(typeOf(answer(QStringLiteral("type"), control, {{QStringLiteral("text"), text}})),
              QStringLiteral("done"));
  }
  QString key(const QString& control, const QString& name) {
    return typeOf(answer(QStringLiteral("key"), control, {{QStringLiteral("key"), name}}));
  }
  QJsonObject state(const QString& control) const {
    return controlIn(session->received, kForm, control);
  }
  QString text(const QString& control) const {
    return state(control).value(QStringLiteral("text")).toString();
  }
  QString echo() const { return state(QStringLiteral("lblEco")).value("caption").toString(); }
  // The form's focus as the page was last told.
  QString focus() const {
    QString focus;
    for (const QJsonObject& m : session->received) {
      QJsonArray forms = m.value(QStringLiteral("forms")).toArray();
      for (const QJsonValue& f : m.value(QStringLiteral("opened")).toArray())
        forms.append(f);
      for (const QJsonValue& f : forms)
        if (f.toObject().value(QStringLiteral("name")).toString() == kForm &&
            f.toObject().contains(QStringLiteral("focus")))
          focus = f.toObject().value(QStringLiteral("focus")).toString();
    }
    return focus;
  }

  DemoBackend backend;
  std::unique_ptr<SessionClient> session;
  QJsonObject picture;
};

TEST_F(EditableComboTest, TheDeclarationSaysWhichComboTakesTyping) {
  const QJsonArray forms = picture.value(QStringLiteral("forms")).toArray();
  ASSERT_EQ(forms.size(), 1);
  QHash<QString, QJsonObject> declared;
  for (const QJsonValue& d : forms[0]
                                 .toObject()
                                 .value(QStringLiteral("declaration"))
                                 .toObject()
                                 .value(QStringLiteral("controls"))
                                 .toArray())
    declared.insert(d.toObject().value(QStringLiteral("name")).toString(), d.toObject());
  EXPECT_EQ(declared.value("cbxUnidade").value("kind").toString(), QStringLiteral("combo"));
  EXPECT_TRUE(declared.value("cbxUnidade").value("editable").toBool());
  EXPECT_FALSE(declared.value("cbxTipo").value("editable").toBool(true));
  // No search stands beside them: F4 and Alt+Down open their own lists in the page.
  EXPECT_FALSE(declared.value("cbxUnidade").contains("search"));
  EXPECT_EQ(state("cbxUnidade").value("items").toArray().size(), 3);
  EXPECT_EQ(focus(), QStringLiteral("cbxUnidade"));
}

// Typing goes through the field's rules; leaving it runs its exit, whose refusal is a modal
// message and keeps the focus; once mended, Tab goes on.
TEST_F(EditableComboTest, TypingAndLeavingTheEditableComboFollowTheFormsRules) {
  type(QStringLiteral("cbxUnidade"), QStringLiteral("kg"));
  EXPECT_EQ(text("cbxUnidade"), QStringLiteral("KG")) << "OnKeyPress makes it upper case";
  EXPECT_EQ(state("cbxUnidade").value("itemIndex").toInt(), 2) << "the typed text is an item";
  EXPECT_EQ(echo(), QStringLiteral("Unidade: KG")) << "OnChange";
  type(QStringLiteral("cbxUnidade"), QStringLiteral("xy"));
  EXPECT_EQ(text("cbxUnidade"), QStringLiteral("KGX")) << "three characters at most";
  EXPECT_EQ(state("cbxUnidade").value("itemIndex").toInt(), -1);

  const int tab = session->send({{QStringLiteral("op"), QStringLiteral("key")},
                                 {QStringLiteral("form"), kForm},
                                 {QStringLiteral("control"), QStringLiteral("cbxUnidade")},
                                 {QStringLiteral("key"), QStringLiteral("Tab")}});
  const QJsonObject dialog =
      session->waitFor([](const QJsonObject& m) { return typeOf(m) == QLatin1String("dialog"); });
  EXPECT_EQ(dialog.value(QStringLiteral("text")).toString(),
            QStringLiteral("Unidade desconhecida: KGX."));
  session->send({{QStringLiteral("op"), QStringLiteral("answer")},
                 {QStringLiteral("dialog"), dialog.value(QStringLiteral("id"))},
                 {QStringLiteral("result"), dialog.value("buttons")[0]["result"]}});
  EXPECT_EQ(typeOf(session->answerTo(tab)), QStringLiteral("done"));
  EXPECT_EQ(focus(), QStringLiteral("cbxUnidade")) << "the exit refused: the focus stays";

  type(QStringLiteral("cbxUnidade"), QStringLiteral("\b"));
  EXPECT_EQ(text("cbxUnidade"), QStringLiteral("KG"));
  EXPECT_EQ(key(QStringLiteral("cbxUnidade"), QStringLiteral("Tab")), QStringLiteral("done"));
  EXPECT_EQ(focus(), QStringLiteral("cbxTipo"));
  EXPECT_EQ(key(QStringLiteral("cbxTipo"), QStringLiteral("BackTab")), QStringLiteral("done"));
  EXPECT_EQ(focus(), QStringLiteral("cbxUnidade"));
}

// Picking from the list and Up and Down on the closed box are the model's item changes, with
// the same events as typing; a pick-only box takes letters, Home and End.
TEST_F(EditableComboTest, PickingUpDownAndLettersChangeTheItemThroughTheModel) {
  EXPECT_EQ(typeOf(answer(QStringLiteral("select"), QStringLiteral("cbxUnidade"),
                          {{QStringLiteral("index"), 1}})),
            QStringLiteral("done"));
  EXPECT_EQ(text("cbxUnidade"), QStringLiteral("CX"));
  EXPECT_EQ(echo(), QStringLiteral("Unidade: CX"));
  const struct {
    const char* control;
    const char* key;
    const char* text;
  } moves[] = {
      {"cbxUnidade", "Down", "KG"}, {"cbxUnidade", "Down", "KG"},  {"cbxUnidade", "Up", "CX"},
      {"cbxUnidade", "Up", "UN"},   {"cbxUnidade", "Up", "UN"},    {"cbxTipo", "End", "Viagem"},
      {"cbxTipo", "Up", "Serviço"}, {"cbxTipo", "Home", "Compra"}, {"cbxTipo", "Down", "Serviço"}};
  for (const auto& move : moves) {
    EXPECT_EQ(key(QString::fromLatin1(move.control), QString::fromLatin1(move.key)),
              QStringLiteral("done"))
        << move.control << " " << move.key;
    EXPECT_EQ(text(QString::fromLatin1(move.control)), QString::fromUtf8(move.text))
        << move.control << " " << move.key;
  }
  EXPECT_EQ(focus(), QStringLiteral("cbxTipo"));
  EXPECT_EQ(echo(), QStringLiteral("Unidade: UN"));
  // A letter picks the next item that starts with it; one that starts none changes nothing.
  type(QStringLiteral("cbxTipo"), QStringLiteral("v"));
  EXPECT_EQ(text("cbxTipo"), QStringLiteral("Viagem"));
  type(QStringLiteral("cbxTipo"), QStringLiteral("z"));
  EXPECT_EQ(text("cbxTipo"), QStringLiteral("Viagem"));
  // Home and End move the caret of an editable box: the page's, not the model's.
  EXPECT_EQ(key(QStringLiteral("cbxUnidade"), QStringLiteral("Home")), QStringLiteral("refused"));
  // An item that is not there is refused without harm.
  EXPECT_EQ(typeOf(answer(QStringLiteral("select"), QStringLiteral("cbxUnidade"),
                          {{QStringLiteral("index"), 3}})),
            QStringLiteral("refused"));
  EXPECT_EQ(text("cbxUnidade"), QStringLiteral("UN"));
}

}  // namespace
}  // namespace rqm::webtest
