// CheckResultServ: the remote result envelope.
#include "host/data/RecordPacket.h"
#include "host/services/Consiste.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Feeds result envelopes to CheckResultServ and checks what comes back, what is shown and what is
// thrown. An envelope is a map with a boolean "ok", plus a "payload" on success or a "message" on
// refusal; the two helpers here build the well-formed ones. With the flag set, a failure is shown
// and then ends in EAbort; without it, the message travels in an ordinary exception. Malformed
// envelopes take the failure path too.
QVariantMap ok(const QVariant& payload) {
  return {{"ok", true}, {"payload", payload}};
}
QVariantMap refused(const QString& message) {
  return {{"ok", false}, {"message", message}};
}

class CheckResultServTest : public rqm::test::ScriptedUiTest {};

TEST_F(CheckResultServTest, SuccessGivesThePayloadAsSent) {
  RecordPacket packet;
  packet.fields = {rqm::FieldDef{"CDFILIAL", TFieldType::ftString, 4}};
  // Kind 0 puts no demand on the payload's type, so a record packet comes back as the same type
  // with its fields intact.
  const QVariant result = Consiste::CheckResultServ(ok(QVariant::fromValue(packet)), true, 0);
  ASSERT_TRUE(result.canConvert<RecordPacket>());
  EXPECT_EQ(result.value<RecordPacket>().fields, packet.fields);
  EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(CheckResultServTest, KindFourteenReadsThePayloadAsText) {
  EXPECT_EQ(Consiste::CheckResultServ(ok("00010000000042"), true, 14), QVariant("00010000000042"));
  // A null payload is accepted for kind 14 and becomes an empty text, unlike a number, a boolean
  // or a map, which are refused further down.
  EXPECT_EQ(Consiste::CheckResultServ(ok(QVariant()), true, 14), QVariant(QString()));
}

TEST_F(CheckResultServTest, FailureShowsTheServersMessageAndAborts) {
  // The expectation has to be scripted before the call, because the double treats an unannounced
  // message as a failure.
  ui.expectError("Solicitação alterada por outro operador.");
  EXPECT_THROW(
      Consiste::CheckResultServ(refused("Solicitação alterada por outro operador."), true, 0),
      EAbort);
}

TEST_F(CheckResultServTest, WithoutTheFlagTheFailureIsThrownNotShown) {
  try {
    Consiste::CheckResultServ(refused("Recusado."), false, 0);
    FAIL() << "no exception";
  } catch (const EAbort&) {
    FAIL() << "aborted silently";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Recusado.");
  }
  EXPECT_TRUE(ui.shown().isEmpty());
}

struct BadCase {
  const char* name;
  QVariant result;
  int kind;
  QString shown;
};
// Lets GoogleTest print the case by its name in failure output instead of dumping the bytes of the
// struct.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadEnvelopeTest : public rqm::test::ScriptedUiTest,
                        public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadEnvelopeTest, IsReportedAsAFailureNeverAsSuccess) {
  ui.expectError(GetParam().shown);
  EXPECT_THROW(Consiste::CheckResultServ(GetParam().result, true, GetParam().kind), EAbort);
}

const QString kInvalid = "O servidor de aplicação enviou uma resposta inválida.";

// "ok" must be a real boolean: the text "true" is refused although QVariant could convert it. Kind
// 14 likewise refuses a number, since a code such as 00010000000042 sent as 10000000042 has
// already lost its leading zeros. A refusal without a message is a valid envelope and gets a
// general text of its own.
INSTANTIATE_TEST_SUITE_P(
    Results, BadEnvelopeTest,
    ::testing::Values(BadCase{"null", QVariant(), 0, kInvalid},
                      BadCase{"not_a_map", QVariant("ok"), 0, kInvalid},
                      BadCase{"no_ok", QVariantMap{{"payload", 1}}, 0, kInvalid},
                      BadCase{"ok_not_bool", QVariantMap{{"ok", "true"}}, 0, kInvalid},
                      BadCase{"text_kind_with_a_map",
                              QVariantMap{{"ok", true}, {"payload", QVariantMap{{"a", 1}}}}, 14,
                              kInvalid},
                      BadCase{"text_kind_with_a_number",
                              QVariantMap{{"ok", true}, {"payload", 10000000042.0}}, 14, kInvalid},
                      BadCase{"text_kind_with_a_boolean",
                              QVariantMap{{"ok", true}, {"payload", true}}, 14, kInvalid},
                      BadCase{"refused_without_message", QVariantMap{{"ok", false}}, 0,
                              "O servidor de aplicação recusou a operação."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
