// The message catalogue: lookup by key and showing through the port.
#include "host/forms/TForm.h"
#include "host/forms/TMessages.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Looks up texts in a catalogue of "key|text" lines and shows them as questions or errors. A table
// of keys covers the lookup, with each case run against the same seven lines. The second suite
// queues the person's answers first, then compares the value ShowMsg returns.
struct LookupCase {
  const char* name;
  QString key;
  QString text;
};
void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.name;
}

class MessageLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(MessageLookupTest, GivesTheTextAfterTheFirstBar) {
  TForm form("frm");
  auto* messages = form.Create<TMessages>("msgPadrao");
  // Two of the keys differ in case alone. "Tipo_Inf" must find its own line although "Tipo_inf"
  // stands before it, so an exact match wins over an earlier match that ignores case.
  messages->Messages = {"sitP|Pendente",
                        "Aprov=Total| não é um valor válido.",
                        "Tipo_inf|Tipo de Suprimento deve ser informado.",
                        "Tipo_Inf|Outro texto",
                        "barra|a|b",
                        "sem barra",
                        "vazio|"};
  EXPECT_EQ(messages->Msg(GetParam().key), GetParam().text);
}

// The split is made at the first bar, so "barra|a|b" gives "a|b". An empty text is a valid result
// and differs from an unknown key, which comes back as its own text.
INSTANTIATE_TEST_SUITE_P(
    Keys, MessageLookupTest,
    ::testing::Values(LookupCase{"plain", "sitP", "Pendente"},
                      LookupCase{"leading_blank_kept", "Aprov=Total", " não é um valor válido."},
                      LookupCase{"exact_case_first", "Tipo_Inf", "Outro texto"},
                      LookupCase{"other_case_exact", "Tipo_inf",
                                 "Tipo de Suprimento deve ser informado."},
                      LookupCase{"case_ignored_as_fallback", "SITP", "Pendente"},
                      LookupCase{"bar_inside_text", "barra", "a|b"},
                      LookupCase{"empty_text", "vazio", ""},
                      LookupCase{"unknown_key_gives_the_key", "naoExiste", "naoExiste"}),
    [](const auto& info) { return std::string(info.param.name); });

class ShowMsgTest : public rqm::test::ScriptedUiTest {};

TEST_F(ShowMsgTest, ReturnsTheButtonPressed) {
  TForm form("frm");
  auto* messages = form.Create<TMessages>("msgMensagensPadroes");
  messages->Messages = {"Excl|Confirma a exclusão do registro?"};
  ui.answerYes("Confirma a exclusão do registro?");
  // The literal pins the number that a Yes returns, so code comparing with 6 keeps working.
  EXPECT_EQ(messages->ShowMsg("Excl", mtConfirmation, mbYes | mbNo, 0), 6);
  ui.answerNo("Confirma a exclusão do registro?");
  EXPECT_EQ(messages->ShowMsg("Excl", mtConfirmation, mbYes | mbNo, 0), mrNo);
  // With mtError the same text reaches the script as an error and not as a question, so it needs
  // expectError.
  ui.expectError("Confirma a exclusão do registro?");
  EXPECT_EQ(messages->ShowMsg("Excl", mtError, mbOK, 0), mrOk);
}

}  // namespace
