// Consiste: MensErro, EmptyString, Ajusta, PictPess and the masks, NomeSemana, InsereImagem.
#include "host/forms/EditMask.h"
#include "host/forms/TDBGrid.h"
#include "host/forms/TForm.h"
#include "host/forms/TImage.h"
#include "host/services/Ambiente.h"
#include "host/services/Consiste.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Exercises the Consiste helpers the forms rely on: showing an error and aborting, fitting codes
// to a width, testing for blanks, choosing person masks, naming weekdays and drawing an image in a
// grid cell. Messages go to the scripted interface, masks are checked by formatting through
// EditMask, and drawing is checked from the operations the grid's canvas records. The mask
// overrides come from the process-wide Ambiente settings, so the test that changes them also
// resets them.
class MensErroTest : public rqm::test::ScriptedUiTest {};

TEST_F(MensErroTest, ShowsTheErrorThenAbortsSilently) {
  ui.expectError("Filial não cadastrada.");
  EXPECT_THROW(Consiste::MensErro("Filial não cadastrada.", true), EAbort);
  ui.expectError("Só mostra.");
  EXPECT_NO_THROW(Consiste::MensErro("Só mostra.", false));
}

// Dispatch absorbs the EAbort and reports it by returning false. The count of one shows that it
// adds no second message for the abort.
TEST_F(MensErroTest, InsideAFormsDispatchOnlyTheMessageIsSeen) {
  TForm form("frm");
  ui.expectError("Tipo de Suprimento deve ser informado.");
  EXPECT_FALSE(
      form.Dispatch([] { Consiste::MensErro("Tipo de Suprimento deve ser informado.", true); }));
  EXPECT_EQ(ui.shown().size(), 1);
}

struct AjustaCase {
  const char* name;
  QString code;
  int width;
  QString result;
};
void PrintTo(const AjustaCase& c, std::ostream* os) {
  *os << c.name;
}

class AjustaTest : public ::testing::TestWithParam<AjustaCase> {};

TEST_P(AjustaTest, FitsTheCodeAsTheTablesStoreIt) {
  EXPECT_EQ(Consiste::Ajusta(GetParam().code, GetParam().width), GetParam().result);
}

// Blanks at the ends go first, then a code made of digits alone is filled with zeros on the left:
// " 12 " at width 4 becomes "12" and then "0012". Width is a minimum, so "123456" is not cut. A
// sign, a letter or an inner blank makes the code non-numeric and leaves it unpadded, and an empty
// code stays empty rather than becoming "0000".
INSTANTIATE_TEST_SUITE_P(
    Codes, AjustaTest,
    ::testing::Values(AjustaCase{"short_numeric_padded", "1", 4, "0001"},
                      AjustaCase{"three_of_four", "123", 4, "0123"},
                      AjustaCase{"type_width_3", "7", 3, "007"},
                      AjustaCase{"proposal_width_10", "4567", 10, "0000004567"},
                      AjustaCase{"blanks_trimmed_then_padded", " 12 ", 4, "0012"},
                      AjustaCase{"exact_width_unchanged", "0001", 4, "0001"},
                      AjustaCase{"longer_not_cut", "123456", 4, "123456"},
                      AjustaCase{"non_numeric_unchanged", "A1", 4, "A1"},
                      AjustaCase{"inner_blank_unchanged", "1 2", 4, "1 2"},
                      AjustaCase{"sign_is_not_numeric", "-1", 4, "-1"},
                      AjustaCase{"empty_stays_empty", "", 4, ""},
                      AjustaCase{"blank_stays_empty", "   ", 4, ""},
                      AjustaCase{"no_width", "1", 0, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmptyStringTest, BlanksCountAsEmpty) {
  EXPECT_TRUE(Consiste::EmptyString(""));
  EXPECT_TRUE(Consiste::EmptyString("  "));
  EXPECT_FALSE(Consiste::EmptyString(" 0 "));
}

struct MaskCase {
  const char* name;
  QString type;
  QString stored;
  QString display;
};
void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << c.name;
}

class PersonMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PersonMaskTest, FormatsTheRegistrationNumberByPersonType) {
  // PictPess only chooses the mask; EditMask applies it, so each case covers the two together.
  const rqm::EditMask mask(Consiste::PictPess(GetParam().type));
  EXPECT_EQ(mask.format(GetParam().stored), GetParam().display);
}

// A short number stops where its digits end: "123456" gives "123.456" with no trailing separators.
// Types without a mask, including lower-case "f", leave the stored text as it is.
INSTANTIATE_TEST_SUITE_P(
    Types, PersonMaskTest,
    ::testing::Values(MaskCase{"cpf", "F", "12345678909", "123.456.789-09"},
                      MaskCase{"cnpj", "J", "11222333000181", "11.222.333/0001-81"},
                      MaskCase{"cpf_short", "F", "123456", "123.456"},
                      MaskCase{"other_type_as_stored", "X", "12345678909", "12345678909"},
                      MaskCase{"empty_type_as_stored", "", "0001", "0001"},
                      MaskCase{"lower_case_is_another_type", "f", "12345678909", "12345678909"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictPessTest, GivesThePlatformMasksAndTheEnvironmentsOverrides) {
  EXPECT_EQ(Consiste::PictPess("F"), "999.999.999-99;0; ");
  EXPECT_EQ(Consiste::PictPess("J"), "99.999.999/9999-99;0; ");
  // Type E has no mask until the settings supply one; F and J have theirs without any
  // configuration.
  EXPECT_EQ(Consiste::PictPess("E"), "");
  Ambiente::Settings settings;
  settings.personMasks.insert("E", "99-99;0; ");
  Ambiente::Configure(settings);
  EXPECT_EQ(Consiste::PictPess("E"), "99-99;0; ");
  // This test has no fixture to clean up after it, and the override would otherwise stay in force
  // for later tests in the process.
  Ambiente::Configure(Ambiente::Settings());
}

TEST(NomeSemanaTest, NamesEveryWeekdayAndNothingForNoDate) {
  // The list starts on Sunday to match the dates below, whereas QDate::dayOfWeek counts Monday as
  // 1 and Sunday as 7.
  const QStringList expected{"Domingo",      "Segunda-feira", "Terça-feira", "Quarta-feira",
                             "Quinta-feira", "Sexta-feira",   "Sábado"};
  for (int i = 0; i < 7; ++i)  // 2026-05-10 is a Sunday
    EXPECT_EQ(Consiste::NomeSemana(QDateTime(QDate(2026, 5, 10 + i), QTime(0, 0))), expected[i]);
  // A default-constructed QDateTime is invalid and gives an empty name, not a weekday.
  EXPECT_EQ(Consiste::NomeSemana(QDateTime()), "");
}

TEST(InsereImagemTest, FillsTheCellThenDrawsTheImageCentredWithItsBackgroundTransparent) {
  TForm form("frm");
  auto* grid = form.Create<TDBGrid>("dbgPadrao");
  auto* lamp = form.Create<TImage>("imgAmarelo");
  lamp->SetPicture("imgAmarelo");
  lamp->SetSize(17, 17);
  // The cell is 27 wide and 18 high and the image 17 by 17. Centring gives x = 10 + (27 - 17) / 2
  // = 15 and y = 20 + (18 - 17) / 2 = 20, the odd pixel being dropped by integer division.
  Consiste::InsereImagem(*grid, TRect{10, 20, 37, 38}, *lamp, rqm::rgb(128, 128, 0));
  ASSERT_EQ(grid->Canvas().Ops().size(), 2);
  EXPECT_EQ(grid->Canvas().Ops().first().kind, CanvasOp::Kind::FillRect);
  const CanvasOp& op = grid->Canvas().Ops().last();
  EXPECT_EQ(op.kind, CanvasOp::Kind::Draw);
  EXPECT_EQ(op.text, "imgAmarelo");
  EXPECT_EQ(op.x, 15);
  EXPECT_EQ(op.y, 20);
  EXPECT_TRUE(op.transparentSet);
  // The colour passed as rgb(128, 128, 0) is the same value as clOlive.
  EXPECT_EQ(op.transparent, clOlive);
}

TEST(InsereImagemTest, APictureDrawnInCodeKeepsItsPixelsAndIsDrawnByItsName) {
  TForm form("frm");
  auto* grid = form.Create<TDBGrid>("dbgPadrao");
  auto* lamp = form.Create<TImage>("imgVerde");
  TBitmap bitmap(3, 2, clOlive);
  // One pixel in the far corner differs from the fill, so a bitmap that was flattened or had its
  // axes swapped would be noticed.
  bitmap.SetPixel(2, 1, clGreen);
  lamp->SetPicture("imgVerde");
  // Giving the image a bitmap leaves the picture name set just before in place, and that name is
  // what the canvas records when drawing.
  lamp->SetBitmap(bitmap);
  lamp->SetSize(3, 2);
  ASSERT_FALSE(lamp->Bitmap().IsEmpty());
  EXPECT_EQ(lamp->Bitmap().Pixel(2, 1), clGreen);
  EXPECT_EQ(lamp->Bitmap().Pixel(0, 0), clOlive);
  Consiste::InsereImagem(*grid, TRect{0, 0, 7, 6}, *lamp, clOlive);
  EXPECT_EQ(grid->Canvas().Ops().last().text, "imgVerde");
}

}  // namespace
