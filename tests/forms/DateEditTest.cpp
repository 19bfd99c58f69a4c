// The date editors.
#include "host/forms/DBCtrls.h"
#include "host/forms/TForm.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Covers date reading at two levels. The table of DateCase rows checks the parser on its own, with
// an invalid QDate as the expected result for text that is no date. The fixture then checks the
// editors, free and bound, which filter typed characters, complain about impossible dates and drop
// the time of day. A bound editor hands its date to the field on Post and refuses to give up the
// focus while its text is wrong.
struct DateCase {
  const char* name;
  QString text;
  QDate date;  // invalid: no date
};
// GoogleTest picks this up by its name and argument type, so a failure prints the case name
// instead of raw bytes.
void PrintTo(const DateCase& c, std::ostream* os) {
  *os << c.name;
}

class ParseDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ParseDateTest, ReadsTheTypedForms) {
  // Two invalid QDate values compare equal, so the rejected texts need no separate check.
  EXPECT_EQ(rqm::parseDate(GetParam().text), GetParam().date);
}

// The pair 49 and 50 marks where two-digit years change century: 49 gives 2049, 50 gives 1950.
// February 29 is accepted for 2024 and refused for 2025. The names label the tests, so they must
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDateTest,
    ::testing::Values(DateCase{"full", "10/05/2026", QDate(2026, 5, 10)},
                      DateCase{"short_day_month", "1/2/2026", QDate(2026, 2, 1)},
                      DateCase{"two_digit_year_2000s", "31/12/49", QDate(2049, 12, 31)},
                      DateCase{"two_digit_year_1900s", "01/01/50", QDate(1950, 1, 1)},
                      DateCase{"digits_only", "29022024", QDate(2024, 2, 29)},
                      DateCase{"no_such_day", "29/02/2025", QDate()},
                      DateCase{"month_13", "01/13/2025", QDate()},
                      DateCase{"letters", "ab/cd/efgh", QDate()}, DateCase{"empty", "", QDate()}),
    [](const auto& info) { return std::string(info.param.name); });

class DateEditTest : public rqm::test::ScriptedUiTest {
 protected:
  TForm form{"frm"};
};

TEST_F(DateEditTest, EmptyIsNoDateAndInvalidTextAbortsWithTheHostsMessage) {
  auto* edit = form.Create<TDateEditPlus>("depDeSol");
  EXPECT_FALSE(edit->GetDate().isValid());
  // An empty editor is a valid state, so the check lets it pass.
  EXPECT_NO_THROW(edit->CheckValidDate());
  edit->SetText("31/02/2026");
  ui.expectError("'31/02/2026' não é uma data válida.");
  // The message is shown first and EAbort follows. Called directly, with no user action around it
  // to absorb the exception, it reaches the test.
  EXPECT_THROW(edit->CheckValidDate(), EAbort);
  EXPECT_FALSE(edit->GetDate().isValid());
}

TEST_F(DateEditTest, SetDateShowsTheDayAndGetDateGivesMidnight) {
  auto* edit = form.Create<TDateEditPlus>("depAteSol");
  // The 15:30 is given on purpose, to show that the editor keeps the day only.
  edit->SetDate(QDateTime(QDate(2026, 3, 31), QTime(15, 30)));
  EXPECT_EQ(edit->Text(), "31/03/2026");
  EXPECT_EQ(edit->GetDate(), QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
  EXPECT_EQ(edit->Font().Color, clBlue);
  EXPECT_EQ(edit->DiaSemana(), "Terça-feira");
  // An invalid date clears the text instead of showing a placeholder.
  edit->SetDate(QDateTime());
  EXPECT_EQ(edit->Text(), "");
  EXPECT_FALSE(edit->SaveTime);
  // The names start on Sunday, while QDate::dayOfWeek counts Monday as 1 and Sunday as 7, so that
  // number cannot be used as an index as it is.
  EXPECT_EQ(edit->NomeSemana.first(), "Domingo");
  EXPECT_EQ(edit->NomeSemana.last(), "Sábado");
}

TEST_F(DateEditTest, TypingTakesDigitsAndSlashesOnly) {
  auto* edit = form.Create<TDateEditPlus>("depDeSol");
  // The a, the hyphen and the x are dropped one by one and what remains joins up to 10/05/2026.
  ASSERT_TRUE(edit->UserType("1a0/0-5/2026x"));
  EXPECT_EQ(edit->Text(), "10/05/2026");
}

TEST_F(DateEditTest, BoundEditorStoresTheDateWithoutTimeAndClearsOnEmpty) {
  TClientDataSet* cds = form.CreateDataSet("cds");
  cds->AddField("DTINIUTILIZASUP", TFieldType::ftDateTime);
  cds->CreateDataSet();
  cds->Append();
  // A stored time of 08:00 lets the test see that editing replaces it with midnight and does not
  // carry it over.
  cds->FieldByName("DTINIUTILIZASUP")->SetAsDateTime(QDateTime(QDate(2026, 5, 9), QTime(8, 0)));
  cds->Post();
  TDataSource* dts = form.CreateDataSource("dts", cds);
  auto* edit = form.Create<TDBDateEditPlus>("depDeUti");
  edit->SetDataSource(dts);
  edit->SetDataField("DTINIUTILIZASUP");
  EXPECT_EQ(edit->Text(), "09/05/2026");
  ASSERT_TRUE(edit->UserReplaceText("10/05/2026"));
  cds->Post();
  EXPECT_EQ(cds->FieldByName("DTINIUTILIZASUP")->AsDateTime(),
            QDateTime(QDate(2026, 5, 10), QTime(0, 0)));
  // An emptied editor writes null, not some zero date.
  ASSERT_TRUE(edit->UserClear());
  cds->Post();
  EXPECT_TRUE(cds->FieldByName("DTINIUTILIZASUP")->IsNull());
}

TEST_F(DateEditTest, LeavingABoundEditorWithNoDateKeepsTheFocus) {
  TClientDataSet* cds = form.CreateDataSet("cds");
  cds->AddField("DT", TFieldType::ftDateTime);
  cds->CreateDataSet();
  TDataSource* dts = form.CreateDataSource("dts", cds);
  auto* edit = form.Create<TDBDateEditPlus>("depDeUti");
  edit->SetDataSource(dts);
  edit->SetDataField("DT");
  auto* other = form.Create<TEdit>("edt");
  // Digits and slashes pass the typing filter, so the impossible date is caught only on leaving.
  // As the set has no record, typing starts an insert and not an edit.
  ASSERT_TRUE(edit->UserType("99/99/9999"));
  EXPECT_EQ(cds->State(), TDataSetState::dsInsert);
  ui.expectError("'99/99/9999' não é uma data válida.");
  EXPECT_FALSE(other->UserFocus());
  EXPECT_EQ(form.FocusedControl(), edit);
}

}  // namespace
