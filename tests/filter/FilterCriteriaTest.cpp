// What the filter sends and what it refuses: the checks of the confirm, the dates, the
// situation code text and the lists, each against the real server's answer.
#include "tests/filter/FilterDialogFixture.h"

namespace rqm::test {
namespace {

using Drive = std::function<void(TfrmFiltroSoliSupri&)>;

// The column titles in the order shown, so that a single comparison covers both wording and order.
QStringList titlesOf(const ListPickRequest& pick) {
  QStringList titles;
  for (const SearchColumn& column : pick.columns)
    titles.append(column.title);
  return titles;
}

// One way to make the confirm refuse. The control to be focused is given as a function because the
// dialog, and with it the control, exists only once the test has opened it.
struct RefusedCase {
  const char* name;
  Drive act;
  const char* message;
  std::function<TControl*(TfrmFiltroSoliSupri&)> focus;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name;
// otherwise it would fall back to dumping the bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

// FilterDialogTest is already a test fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class FilterRefusalTest : public FilterDialogTest,
                          public ::testing::WithParamInterface<RefusedCase> {};

// Each case spoils the criteria, confirms, and then cancels. The checks after the dialog show that
// a refused confirm leaves no trace, either at the server or in the shared Filtro.
TEST_P(FilterRefusalTest, ShowsTheMessageFocusesTheControlAndFetchesNothing) {
  const TFILTRO before = Filtro;
  openFilter([this](TfrmFiltroSoliSupri& d) {
    GetParam().act(d);
    // The message is announced before the click, since it appears while the click is still being
    // handled.
    ui.expectError(QString::fromUtf8(GetParam().message));
    EXPECT_FALSE(d.sbtConfirma->UserClick());
    EXPECT_EQ(d.FocusedControl(), GetParam().focus(d));
    EXPECT_TRUE(d.Visible());
    // Cancelling must work in the refused state as well, even with the focus in an editor whose
    // text is no date.
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
  EXPECT_TRUE(fetches().isEmpty());
  // Some cases switch to a list before confirming, yet Geral must still be true: the choice made
  // in the dialog reaches Filtro only through an accepted confirm.
  EXPECT_EQ(Filtro.TipoSuprimento.Geral, true);
  EXPECT_EQ(Filtro.FornBeneficiario.Geral, true);
  EXPECT_NE(Filtro.DataSolDe, QDateTime());
  EXPECT_EQ(before.Situacao.Codigos, Filtro.Situacao.Codigos);
  EXPECT_TRUE(listedRequests().isEmpty());
}

// The cases start from the dialog as it opens: both dates filled, and all types and all suppliers
// chosen. The names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Checks, FilterRefusalTest,
    ::testing::Values(
        RefusedCase{"TypesListWithNothingPicked",
                    [](TfrmFiltroSoliSupri& d) { ASSERT_TRUE(d.rbtTipoSupList->UserClick()); },
                    "Tipo de Suprimento deve ser informado",
                    [](TfrmFiltroSoliSupri& d) -> TControl* { return d.rbtTipoSupList; }},
        RefusedCase{"SuppliersListWithNothingPicked",
                    [](TfrmFiltroSoliSupri& d) {
                      ASSERT_TRUE(d.rbtFornecedList->UserClick());
                      // Moves the focus away first, so that finding it on the radio button
                      // afterwards proves that the confirm put it there.
                      ASSERT_TRUE(d.chbPendente->UserFocus());
                    },
                    "Fornecedor Beneficiário deve ser informado",
                    [](TfrmFiltroSoliSupri& d) -> TControl* { return d.rbtFornecedList; }},
        RefusedCase{"TypesAreCheckedBeforeSuppliers",
                    [](TfrmFiltroSoliSupri& d) {
                      // The suppliers are clicked first and the types second, and both lists stay
                      // empty. The single message about the types shows which check comes first.
                      ASSERT_TRUE(d.rbtFornecedList->UserClick());
                      ASSERT_TRUE(d.rbtTipoSupList->UserClick());
                    },
                    "Tipo de Suprimento deve ser informado",
                    [](TfrmFiltroSoliSupri& d) -> TControl* { return d.rbtTipoSupList; }},
        RefusedCase{"FirstDateEmptyLastFilled",
                    [](TfrmFiltroSoliSupri& d) {
                      // Only the first date is emptied; the last one keeps the value it opened
                      // with. Emptying both is allowed, as the BothDatesEmpty case shows.
                      ASSERT_TRUE(d.depDeSol->UserClear());
                      ASSERT_TRUE(d.chbPendente->UserFocus());
                    },
                    "Data inicial em \"Data da Solicitação\" deve ser informada",
                    [](TfrmFiltroSoliSupri& d) -> TControl* { return d.depDeSol; }},
        RefusedCase{"FirstDateFilledLastEmpty",
                    [](TfrmFiltroSoliSupri& d) {
                      ASSERT_TRUE(d.depAteSol->UserClear());
                      ASSERT_TRUE(d.chbPendente->UserFocus());
                    },
                    "Data final em \"Data da Solicitação\" deve ser informada",
                    [](TfrmFiltroSoliSupri& d) -> TControl* { return d.depAteSol; }},
        RefusedCase{"FirstDateAfterTheLast",
                    [](TfrmFiltroSoliSupri& d) {
                      // The dialog opens with 18/12/2026 as the last date, so this first date is
                      // too late by a single day. Equal dates are accepted, see the EqualDates
                      // case.
                      ASSERT_TRUE(d.depDeSol->UserReplaceText("19/12/2026"));
                      ASSERT_TRUE(d.chbPendente->UserFocus());
                    },
                    "Data inicial deve ser menor ou igual à data final",
                    [](TfrmFiltroSoliSupri& d) -> TControl* { return d.depDeSol; }},
        RefusedCase{
            "DateTextThatIsNoDate",
            [](TfrmFiltroSoliSupri& d) { ASSERT_TRUE(d.depAteSol->UserReplaceText("31/02/2026")); },
            "'31/02/2026' não é uma data válida.",
            [](TfrmFiltroSoliSupri& d) -> TControl* { return d.depAteSol; }},
        RefusedCase{"DatesAreCheckedBeforeTheLists",
                    [](TfrmFiltroSoliSupri& d) {
                      // Two things are wrong here, an empty list and a text that is no date, and
                      // only the date may be reported. The focus is left in the editor on purpose:
                      // moving it away would already bring up the message, before the confirm.
                      ASSERT_TRUE(d.rbtTipoSupList->UserClick());
                      ASSERT_TRUE(d.depDeSol->UserReplaceText("99/99"));
                    },
                    "'99/99' não é uma data válida.",
                    [](TfrmFiltroSoliSupri& d) -> TControl* { return d.depDeSol; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The date is checked on leaving the editor, not only at the confirm: the focus change is refused
// until the text is a date.
TEST_F(FilterDialogTest, LeavingADateEditorWithNoDateKeepsTheFocusThere) {
  openFilter([this](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.depDeSol->UserReplaceText("32/13/2026"));
    ui.expectError("'32/13/2026' não é uma data válida.");
    EXPECT_FALSE(d.chbPendente->UserFocus());
    EXPECT_EQ(d.FocusedControl(), d.depDeSol);
    // The same move to the check box now succeeds, so the refusal came from the text and leaves
    // nothing blocked behind it.
    ASSERT_TRUE(d.depDeSol->UserReplaceText("17/12/2026"));
    EXPECT_TRUE(d.chbPendente->UserFocus());
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
}

// One accepted set of criteria: what the user does, what must be sent for it, and the requests
// that the list must then show, in order.
struct SentCase {
  const char* name;
  Drive act;
  const char* situations;  // the code text sent
  const char* from;        // the dates sent, "null" for none
  const char* to;
  QStringList listed;
};
void PrintTo(const SentCase& c, std::ostream* os) {
  *os << c.name;
}

class FilterFetchTest : public FilterDialogTest, public ::testing::WithParamInterface<SentCase> {};

// Follows the criteria all the way: from the dialog's controls to the arguments of the one fetch,
// then to the requests listed and to the codes kept in Filtro.
TEST_P(FilterFetchTest, SendsTheCriteriaAndListsWhatTheServerFinds) {
  openFilter([this](TfrmFiltroSoliSupri& d) {
    GetParam().act(d);
    // Drops what was recorded while the dialog was opened and operated, so that the single BusyOn
    // counted below belongs to the confirm.
    ui.clearRecord();
    EXPECT_TRUE(d.sbtConfirma->UserClick());
    EXPECT_FALSE(d.Visible());
    // The fetch shows the busy animation and hides it again.
    EXPECT_EQ(ui.shownTexts(ScriptedUserInterface::Kind::BusyOn).size(), 1);
    EXPECT_FALSE(ui.busyShown());
  });
  // Asserted rather than expected, because front() below needs an entry.
  ASSERT_EQ(fetches().size(), 1);
  // The arguments go by position: 0 the list of types, 1 the list of suppliers, 2 the situation
  // codes, 3 and 4 the first and last date, 5 the user. The two lists are empty here because no
  // case picks any.
  const QJsonArray sent = fetches().front();
  EXPECT_EQ(sent.at(0).toString(), "");
  EXPECT_EQ(sent.at(1).toString(), "");
  EXPECT_EQ(sent.at(2).toString(), GetParam().situations);
  EXPECT_EQ(wireDate(sent.at(3)), GetParam().from);
  EXPECT_EQ(wireDate(sent.at(4)), GetParam().to);
  EXPECT_EQ(sent.at(5).toString(), "ADMIN");
  EXPECT_EQ(listedRequests(), GetParam().listed);
  EXPECT_EQ(Filtro.Situacao.Codigos, GetParam().situations);
}

// The dialog opens with the range 2026-11-18 to 2026-12-18, so the cases that leave the dates
// alone expect it to be sent.
INSTANTIATE_TEST_SUITE_P(
    Criteria, FilterFetchTest,
    ::testing::Values(
        SentCase{
            "AsOpened", [](TfrmFiltroSoliSupri&) {}, "", "2026-11-18", "2026-12-18", {r1, r2, r3}},
        SentCase{"BothDatesEmpty",
                 [](TfrmFiltroSoliSupri& d) {
                   // Without dates the range is open, and r4, which the opening range leaves out,
                   // is listed too.
                   ASSERT_TRUE(d.depDeSol->UserClear());
                   ASSERT_TRUE(d.depAteSol->UserClear());
                 },
                 "",
                 "null",
                 "null",
                 {r1, r2, r3, r4}},
        SentCase{"EqualDates",
                 [](TfrmFiltroSoliSupri& d) {
                   // A range of one day still finds r2, so both ends of the range are included.
                   ASSERT_TRUE(d.depDeSol->UserReplaceText("01/12/2026"));
                   ASSERT_TRUE(d.depAteSol->UserReplaceText("01/12/2026"));
                 },
                 "",
                 "2026-12-01",
                 "2026-12-01",
                 {r2}},
        SentCase{"ConcludedThenPending",
                 [](TfrmFiltroSoliSupri& d) {
                   // Each ticked box adds an underscore and its letter to the text, and the boxes
                   // do not exclude each other: "_C_P" finds r1 and r3 and leaves out r2.
                   ASSERT_TRUE(d.chbConcluida->UserCheck(true));
                   ASSERT_TRUE(d.chbPendente->UserCheck(true));
                   EXPECT_TRUE(d.chbConcluida->Checked() && d.chbPendente->Checked());
                 },
                 "_C_P",
                 "2026-11-18",
                 "2026-12-18",
                 {r1, r3}},
        SentCase{"ConcludedClearedAgain",
                 [](TfrmFiltroSoliSupri& d) {
                   ASSERT_TRUE(d.chbConcluida->UserCheck(true));
                   ASSERT_TRUE(d.chbPendente->UserCheck(true));
                   // Clearing a box must take out its own code only: "_C_P" becomes "_P", and r3
                   // drops out of the list.
                   ASSERT_TRUE(d.chbConcluida->UserCheck(false));
                 },
                 "_P",
                 "2026-11-18",
                 "2026-12-18",
                 {r1}},
        SentCase{"ReleasedTickedClearedTicked",
                 [](TfrmFiltroSoliSupri& d) {
                   // Three clicks tick, clear and tick again. The code must be there once, as
                   // "_L", not once for each time the box was ticked.
                   ASSERT_TRUE(d.chbLiberada->UserClick());
                   ASSERT_TRUE(d.chbLiberada->UserClick());
                   ASSERT_TRUE(d.chbLiberada->UserClick());
                 },
                 "_L",
                 "2026-11-18",
                 "2026-12-18",
                 {r2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A list that was picked and then given up in favour of all types must not narrow the fetch.
TEST_F(FilterDialogTest, AListPickedThenAllChosenIsEmptiedBeforeTheFetch) {
  openFilter([this](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.rbtTipoSupList->UserClick());
    // The answer is prepared before the click, because the search dialog opens and closes within
    // it.
    ui.pickKeys("Tipo de Suprimentos", {"002"});
    ASSERT_TRUE(d.btnPesqTipoSup->UserClick());
    // The picked keys are kept as quoted texts separated by commas, the same form in which the
    // fetch sends them.
    EXPECT_EQ(d.ListaTipoSup, "'002'");
    EXPECT_EQ(ui.lastListPick().rows.size(), 5);
    EXPECT_EQ(titlesOf(ui.lastListPick()), (QStringList{"Código", "Tipo de Suprimento"}));
    ui.pickKeys("Tipo de Suprimentos", {"002", "004"});
    ASSERT_TRUE(d.btnPesqTipoSup->UserClick());
    EXPECT_EQ(ui.lastListPick().selectedKeys, QStringList{"002"});  // the list as it stands
    // A second pick replaces the list instead of adding to it; otherwise '002' would appear twice.
    EXPECT_EQ(d.ListaTipoSup, "'002','004'");
    ASSERT_TRUE(d.rbtTipoSupTds->UserClick());
    EXPECT_FALSE(d.btnPesqTipoSup->Enabled());
    // The confirm itself must empty the list, as the check after it shows: with all types chosen,
    // the fetch gets an empty text and Filtro keeps none of the picked keys.
    EXPECT_TRUE(d.sbtConfirma->UserClick());
    EXPECT_EQ(d.ListaTipoSup, "");
  });
  ASSERT_EQ(fetches().size(), 1);
  EXPECT_EQ(fetches().front().at(0).toString(), "");
  EXPECT_TRUE(Filtro.TipoSuprimento.Geral);
  EXPECT_EQ(Filtro.TipoSuprimento.Lista, "");
  EXPECT_EQ(listedRequests().size(), 3);
}

// What the user sees and what is sent differ here: the dialog shows formatted registration
// numbers, while the list is made of supplier codes.
TEST_F(FilterDialogTest, PickedSuppliersShowTheirNumbersThroughTheirMaskAndFilterTheList) {
  openFilter([this](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.rbtFornecedList->UserClick());
    ui.pickKeys("Fornecedor Beneficiário", {"F0001", "F0003"});
    ASSERT_TRUE(d.BtnPesqForneced->UserClick());
    const ListPickRequest& pick = ui.lastListPick();
    EXPECT_EQ(titlesOf(pick), (QStringList{"Inscrição", "Razão Social", "Nome Fantasia"}));
    // Looks up the number (column 0) by the supplier's name (column 1), so the checks do not
    // depend on the order of the rows.
    QHash<QString, QString> numberOf;
    for (const QStringList& row : pick.rows)
      numberOf.insert(row.value(1), row.value(0));
    // Numbers of fourteen and of eleven digits each have their own punctuation, and an empty
    // number stays empty instead of showing the bare signs of a mask.
    EXPECT_EQ(numberOf.value("Papelaria Central Ltda"), "12.345.678/0001-95");
    EXPECT_EQ(numberOf.value("Bruno Costa Almeida"), "529.982.247-25");
    EXPECT_EQ(numberOf.value("Zeta Importadora Ltda"), "");
    EXPECT_TRUE(pick.keys.contains("F0006"));
    EXPECT_EQ(d.ListaFornBenef, "'F0001','F0003'");
    EXPECT_TRUE(d.sbtConfirma->UserClick());
  });
  ASSERT_EQ(fetches().size(), 1);
  EXPECT_EQ(fetches().front().at(1).toString(), "'F0001','F0003'");
  // The opening dates still apply along with the suppliers, and of r1, r2 and r3 only the first
  // two remain.
  EXPECT_EQ(listedRequests(), (QStringList{r1, r2}));
  EXPECT_FALSE(Filtro.FornBeneficiario.Geral);
  EXPECT_EQ(Filtro.FornBeneficiario.Lista, "'F0001','F0003'");
}

// With no types to offer, the search reports it with an information message, not an error, and the
// click still counts as carried out.
TEST_F(FilterDialogTest, APickOverNoRowsSaysSoAndKeepsTheList) {
  // TIPOSUPRI is emptied last, since OPERTIPOSUPRI and PRODTIPOSUPRI hold its codes and would
  // otherwise refer to types that are gone.
  database().exec("DELETE FROM SOLISUPRI");
  database().exec("DELETE FROM OPERTIPOSUPRI");
  database().exec("DELETE FROM PRODTIPOSUPRI");
  database().exec("DELETE FROM TIPOSUPRI");
  openFilter([this](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.rbtTipoSupList->UserClick());
    ui.expectInformation("Não há dados cadastrados");
    EXPECT_TRUE(d.btnPesqTipoSup->UserClick());
    EXPECT_EQ(d.ListaTipoSup, "");
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
}

}  // namespace
}  // namespace rqm::test
