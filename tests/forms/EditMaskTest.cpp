// The edit-mask engine: display of stored values, stored values of display texts, typing.
#include <gtest/gtest.h>

#include "host/forms/EditMask.h"
#include "host/forms/Events.h"

namespace {

// Tests the mask engine without a form or control. The table turns stored values into display text
// and, when literals are not stored, back again. The typing tests build a text one character at a
// time in a string held by the caller, which the engine changes in place and whose acceptance it
// reports.
struct FormatCase {
  const char* name;
  QString mask;
  QString stored;
  QString display;
};
// Lets GoogleTest name the case in its failure output.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

class MaskFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MaskFormatTest, FormatsAndReadsBack) {
  const rqm::EditMask mask(GetParam().mask);
  EXPECT_EQ(mask.format(GetParam().stored), GetParam().display);
  // With literals stored, display and stored text are the same kind of string, so the way back is
  // tried only for masks that strip them.
  if (!mask.saveLiterals()) {
    EXPECT_EQ(mask.storedValue(GetParam().display), GetParam().stored);
  }
}

// Literals appear only as far as the value reaches: "1234" gives "123.4" with no closing dot,
// while a full "12" gets its trailing h. Characters beyond the last slot are kept, so "123456"
// shows as "12.3456" and still reads back whole.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskFormatTest,
    ::testing::Values(
        FormatCase{"cpf", "999.999.999-99;0; ", "12345678901", "123.456.789-01"},
        FormatCase{"cnpj", "99.999.999/9999-99;0; ", "12345678000195", "12.345.678/0001-95"},
        FormatCase{"partial_value_no_trailing_literals", "999.999.999-99;0; ", "1234", "123.4"},
        FormatCase{"longer_value_kept", "99.99;0;_", "123456", "12.3456"},
        FormatCase{"empty", "999.999.999-99;0; ", "", ""}, FormatCase{"no_mask", "", "abc", "abc"},
        FormatCase{"escaped_literal", "\\A99;0;_", "12", "A12"},
        FormatCase{"trailing_literal_when_full", "99h;0;_", "12", "12h"},
        FormatCase{"saved_literals_shown_as_stored", "99.99;1;_", "12.34", "12.34"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MaskTypingTest, AcceptsOnlyFittingCharactersAndConvertsCase) {
  // The > turns letters into capitals, L takes a letter and 0 a digit, both required; the 1 says
  // that the hyphen is stored.
  const rqm::EditMask mask(">LL-00;1;_");
  QString text;
  EXPECT_TRUE(mask.type(text, 'a', false));
  // A refused character leaves the text as it is, which is why "AB" follows two accepted letters.
  EXPECT_FALSE(mask.type(text, '1', false));
  EXPECT_TRUE(mask.type(text, 'b', false));
  EXPECT_EQ(text, "AB");
  EXPECT_TRUE(mask.type(text, '7', false));
  // The hyphen arrives together with the first digit, not right after the B.
  EXPECT_EQ(text, "AB-7");
  EXPECT_FALSE(mask.isComplete(text));
  EXPECT_TRUE(mask.type(text, '8', false));
  // All four slots are taken, so a further digit is refused.
  EXPECT_FALSE(mask.type(text, '9', false));
  EXPECT_TRUE(mask.isComplete(text));
  EXPECT_EQ(mask.storedValue(text), "AB-78");
  EXPECT_TRUE(mask.type(text, rqm::keys::Backspace, false));
  EXPECT_EQ(text, "AB-7");
  // With true as the last argument the character replaces the whole text, so "AB-7" becomes "Z"
  // and filling starts at the first slot.
  EXPECT_TRUE(mask.type(text, 'z', true));
  EXPECT_EQ(text, "Z");
}

TEST(MaskTypingTest, ReadsTheParts) {
  const rqm::EditMask mask("999.999.999-99;0; ");
  EXPECT_FALSE(mask.saveLiterals());
  EXPECT_EQ(mask.blank(), QChar(' '));
  // Counts the 9s alone, 3+3+3+2, and not the dots or the hyphen. A 9 may stay blank, hence no
  // required slots.
  EXPECT_EQ(mask.slotCount(), 11);
  EXPECT_EQ(mask.requiredSlotCount(), 0);
  // A mask without the second part stores its literals.
  EXPECT_TRUE(rqm::EditMask("99").saveLiterals());
}

}  // namespace
