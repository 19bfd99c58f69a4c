// Typing: the key filter, editing keys, maximum lengths and masks.
#include "host/forms/DBCtrls.h"
#include "host/forms/TForm.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Types into edits and memos key by key and checks which characters end up in the text. The first
// suite is a table: each case gives the typed keys and the text that must remain after a
// digits-only filter and a maximum length of six. The later tests cover read-only text, selection
// on focus, change events and masks, using one form per test.
struct TypingCase {
  const char* name;
  QString typed;
  QString expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TypingCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TypingCase& c, std::ostream* os) {
  *os << c.name;
}

class KeyFilterTest : public rqm::test::ScriptedUiTest,
                      public ::testing::WithParamInterface<TypingCase> {};

// Digits, Backspace, Tab and Enter pass; everything else becomes '\0'.
void digitsOnly(TObject*, QChar& key) {
  // The key arrives by reference, so overwriting it is what cancels the keystroke. The three
  // control keys are let through because the edit acts on them only after this handler.
  if (!(key == rqm::keys::Backspace || key == rqm::keys::Tab || key == rqm::keys::Enter ||
        key.isDigit()))
    key = rqm::keys::None;
}

TEST_P(KeyFilterTest, FilteredCharactersNeverReachTheText) {
  TForm form("frm");
  auto* edit = form.Create<TEdit>("edt");
  // The limit applies to the whole table but is reached in the last case alone, where "123456789"
  // stops at "123456".
  edit->SetMaxLength(6);
  int changes = 0;
  edit->OnKeyPress = digitsOnly;
  edit->OnChange = [&](TObject*) { ++changes; };
  ASSERT_TRUE(edit->UserType(GetParam().typed));
  EXPECT_EQ(edit->Text(), GetParam().expected);
}

// In the backspace case "12" loses its 2 and then takes the 3, giving "13". The lambda turns the
// case name into the test's name, so names must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFilterTest,
    ::testing::Values(TypingCase{"digits", "0123", "0123"},
                      TypingCase{"letters_and_blanks_dropped", "1a 2-b.3", "123"},
                      TypingCase{"backspace_deletes", QString("12") + rqm::keys::Backspace + "3",
                                 "13"},
                      TypingCase{"tab_and_enter_not_inserted",
                                 QString("1") + rqm::keys::Tab + rqm::keys::Enter + "2", "12"},
                      TypingCase{"control_characters_dropped",
                                 QString("1") + QChar(1) + rqm::keys::Escape + "2", "12"},
                      TypingCase{"max_length", "123456789", "123456"}),
    [](const auto& info) { return std::string(info.param.name); });

class TypingTest : public rqm::test::ScriptedUiTest {
 protected:
  TForm form{"frm"};
};

TEST_F(TypingTest, SwallowingEveryKeyLeavesTheTextUnchanged) {
  auto* total = form.Create<TEdit>("dbeVrTotal");
  total->SetText("10,00");
  total->SetReadOnly(true);
  int keys = 0;
  total->OnKeyPress = [&](TObject*, QChar& key) {
    ++keys;
    key = rqm::keys::None;
  };
  // The handler is called for each of the two characters even though the edit is read-only.
  ASSERT_TRUE(total->UserType("99"));
  EXPECT_EQ(keys, 2);
  EXPECT_EQ(total->Text(), "10,00");
}

TEST_F(TypingTest, FocusSelectsAllSoTypingReplaces) {
  auto* edit = form.Create<TEdit>("edt");
  edit->SetText("0002");
  // The first UserType brings the focus and so selects "0002", which the 7 replaces. The edit
  // already has the focus at the second call, so nothing is selected and the 8 is appended.
  ASSERT_TRUE(edit->UserType("7"));
  EXPECT_EQ(edit->Text(), "7");
  ASSERT_TRUE(edit->UserType("8"));
  EXPECT_EQ(edit->Text(), "78");
  ASSERT_TRUE(edit->UserClear());
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(TypingTest, MemoRefusesTheCharacterPastItsMaximumAndTakesEnter) {
  auto* memo = form.Create<TMemo>("mmoObservacao");
  memo->SetMaxLength(2000);
  // The Enter key is stored as a single newline and fills position 2000, so the b that follows is
  // refused. The later "c" is refused for the same reason, and UserType still returns true.
  ASSERT_TRUE(memo->UserType(QString(1999, 'a') + "\rb"));
  EXPECT_EQ(memo->Text().size(), 2000);
  EXPECT_TRUE(memo->Text().endsWith("a\n"));
  ASSERT_TRUE(memo->UserType("c"));
  EXPECT_EQ(memo->Text().size(), 2000);
}

TEST_F(TypingTest, SettingTheTextFromCodeRaisesOnChangeOnlyWhenItDiffers) {
  auto* edit = form.Create<TEdit>("edt");
  QStringList seen;
  edit->OnChange = [&](TObject*) { seen << edit->Text(); };
  edit->SetText("A");
  // Setting the same text again raises no event, hence two entries for three calls.
  edit->SetText("A");
  edit->SetText("B");
  EXPECT_EQ(seen, (QStringList{"A", "B"}));
}

TEST_F(TypingTest, AMaskedEditTakesOnlyWhatFitsTheMask) {
  auto* edit = form.Create<TEdit>("edtCpf");
  edit->SetEditMask("999.999.999-99;0; ");
  // The x fits no digit position and is skipped. Thirteen digits are typed for eleven positions,
  // so the last two are refused, and the dots and the dash are filled in by the mask.
  ASSERT_TRUE(edit->UserType("123x4567890123"));
  EXPECT_EQ(edit->Text(), "123.456.789-01");
  ASSERT_TRUE(edit->UserType(QString(rqm::keys::Backspace)));
  EXPECT_EQ(edit->Text(), "123.456.789-0");
}

TEST_F(TypingTest, LeavingAnIncompleteRequiredMaskKeepsTheFocus) {
  auto* edit = form.Create<TEdit>("edtCodigo");
  auto* other = form.Create<TEdit>("edtOutro");
  edit->SetEditMask("00.00;0;_");
  // Three of the four required digits are present, so leaving is refused with the mask error.
  ASSERT_TRUE(edit->UserType("123"));
  EXPECT_EQ(edit->Text(), "12.3");
  ui.expectError("Valor de entrada inválido. Use Esc para abandonar as alterações.");
  EXPECT_FALSE(other->UserFocus());
  EXPECT_EQ(form.FocusedControl(), edit);
  // The focus was never lost, so the text is not selected again and the 4 completes the mask
  // instead of replacing what was typed.
  ASSERT_TRUE(edit->UserType("4"));
  EXPECT_TRUE(other->UserFocus());
}

}  // namespace
