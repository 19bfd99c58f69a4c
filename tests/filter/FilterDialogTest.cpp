// The filter dialog as an operator meets it: its layout, its first dates, how it opens and
// closes, and a fetch that fails.
#include "host/data/Exceptions.h"
#include "tests/filter/FilterDialogFixture.h"

namespace rqm::test {
namespace {

using Kind = ScriptedUserInterface::Kind;

// Checks the very first showing, before any confirm or saved set has changed the criteria, and
// ends with a cancel because a modal step has to close its dialog.
TEST_F(FilterDialogTest, OpensWithItsCaptionsCatalogueAndInitialState) {
  openFilter([this](TfrmFiltroSoliSupri& d) {
    EXPECT_EQ(d.Caption(), "Filtro de Solicitação");
    EXPECT_EQ(d.lblCodTela->Caption(), "RQM00501");
    const QList<std::pair<TControl*, QString>> captions{{d.grbTipoSup, "Tipo de Suprimento"},
                                                        {d.rbtTipoSupTds, "Todos"},
                                                        {d.rbtTipoSupList, "Lista"},
                                                        {d.grbForneced, "Fornecedor Beneficiário"},
                                                        {d.rbtFornecedTds, "Todos"},
                                                        {d.rbtFornecedList, "Lista"},
                                                        {d.grbDtSol, "Data da Solicitação"},
                                                        {d.lblDeSol, "de"},
                                                        {d.lblAteSol, "até"},
                                                        {d.grbSituacao, "Situação"},
                                                        {d.chbPendente, "Pendente"},
                                                        {d.chbLiberada, "Liberada"},
                                                        {d.chbConcluida, "Concluída"}};
    for (const auto& [control, caption] : captions) {
      EXPECT_EQ(control->Caption(), caption) << control->Name().toStdString();
      EXPECT_EQ(d.FindComponent(control->Name()), control);
    }
    for (TControl* group : {d.grbTipoSup, d.grbForneced, d.grbDtSol, d.grbSituacao}) {
      EXPECT_TRUE(group->Font().Bold);
      EXPECT_EQ(group->Parent(), d.grbFiltroPadrao);
    }
    EXPECT_TRUE(d.rbtTipoSupTds->Checked());
    EXPECT_TRUE(d.rbtFornecedTds->Checked());
    EXPECT_FALSE(d.btnPesqTipoSup->Enabled());
    EXPECT_FALSE(d.BtnPesqForneced->Enabled());
    EXPECT_EQ(d.btnPesqTipoSup->Hint(), "Pesquisar");
    EXPECT_EQ(d.btnPesqTipoSup->Associate, d.rbtTipoSupList);
    EXPECT_EQ(d.BtnPesqForneced->Associate, d.rbtFornecedList);
    EXPECT_FALSE(d.chbPendente->Checked() || d.chbLiberada->Checked() || d.chbConcluida->Checked());
    EXPECT_EQ(d.CodSituacao, "");
    EXPECT_EQ(d.msgPadrao->Messages.size(), 16);
    EXPECT_EQ(d.msgPadrao->Msg("SolDe_NI"),
              "Data inicial em \"Data da Solicitação\" deve ser informada");
    EXPECT_EQ(d.msgPadrao->Msg("DATA_MAIOR"), "Data inicial deve ser menor ou igual à data final");
    EXPECT_EQ(d.msgPadrao->Msg("OperadorLanc"), "Operador de lançamento");
    EXPECT_EQ(d.msgPadrao->Msg("OperAprov_Inf"), "Operador de Aprovação deve ser informado.");
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
}

// The dialog knows nothing of the screen: its confirm hands the criteria, as the dialog holds
// them, to the fetch it was shown with, and takes the texts back as the fetch left them.
TEST_F(FilterDialogTest, HandsItsCriteriaToTheFetchItWasShownWith) {
  // Calls CriaFiltroSoliSupri directly instead of openFilter, which would open the screen; the
  // null screen() checked further down confirms that none was needed.
  QList<TCriteriosFiltro> asked;
  ui.driveModal("frmFiltroSoliSupri", [](TForm& form) {
    auto& d = static_cast<TfrmFiltroSoliSupri&>(form);
    ASSERT_TRUE(d.chbPendente->UserCheck(true));
    ASSERT_TRUE(d.depDeSol->UserReplaceText("01/12/2026"));
    EXPECT_TRUE(d.sbtConfirma->UserClick());
  });
  CriaFiltroSoliSupri([&](TCriteriosFiltro& criterios) {
    asked.append(criterios);
    // The criteria arrive by reference. The dialog sent "_P" for the ticked box, and the "_L"
    // written here has to reach both the dialog's code text and Filtro once the confirm succeeds.
    criterios.CodSituacao = "_L";
  });
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].ListaTipoSup, "");
  EXPECT_EQ(asked[0].ListaFornBenef, "");
  EXPECT_EQ(asked[0].CodSituacao, "_P");
  EXPECT_EQ(asked[0].DataDe.date(), QDate(2026, 12, 1));
  EXPECT_EQ(asked[0].DataAte.date(), QDate(2026, 12, 18));
  EXPECT_EQ(frmFiltroSoliSupri->CodSituacao, "_L");
  EXPECT_EQ(Filtro.Situacao.Codigos, "_L");
  EXPECT_EQ(screen(), nullptr);

  // A fetch that fails leaves the dialog open and Filtro as it was.
  ui.driveModal("frmFiltroSoliSupri", [this](TForm& form) {
    auto& d = static_cast<TfrmFiltroSoliSupri&>(form);
    ASSERT_TRUE(d.chbConcluida->UserCheck(true));
    // The error has to be announced before the click, since it is raised while the click is being
    // handled.
    ui.expectError("sem conexão");
    EXPECT_FALSE(d.sbtConfirma->UserClick());
    EXPECT_TRUE(d.Visible());
    EXPECT_FALSE(ui.busyShown());
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
  CriaFiltroSoliSupri([](TCriteriosFiltro&) { throw Exception("sem conexão"); });
  // Concluída was ticked in the dialog, yet Filtro keeps the "_L" of the earlier confirm: neither
  // the failed fetch nor the cancel after it may write the new tick there.
  EXPECT_EQ(Filtro.Situacao.Codigos, "_L");
  EXPECT_FALSE(Filtro.Situacao.Concluida);
}

// Keeps the address of the dialog from the first showing and compares it in the second. Closing
// therefore has to hide the form, not destroy it, and state held in its controls lasts from one
// showing to the next.
TEST_F(FilterDialogTest, IsCreatedOnceWithTheHourGlassAndTheAnimationGoneBeforeItShows) {
  TfrmFiltroSoliSupri* first = nullptr;
  openFilter([&](TfrmFiltroSoliSupri& d) {
    first = &d;
    EXPECT_FALSE(ui.busyShown());
    EXPECT_EQ(ui.cursor(), TCursor::crDefault);
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
  EXPECT_EQ(frmFiltroSoliSupri, first);
  EXPECT_FALSE(first->Visible());

  // Drops what the first opening recorded, so the sequence compared below belongs to the second
  // opening alone.
  ui.clearRecord();
  openFilter([&](TfrmFiltroSoliSupri& d) {
    EXPECT_EQ(&d, first);
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
  QList<Kind> kinds;
  for (const auto& shown : ui.shown())
    if (shown.kind != Kind::CloseForm) kinds.append(shown.kind);
  // The two Cursor entries are the change to the hourglass and the change back. Both of them, and
  // the end of the animation, have to come before ShowModal, because the modal step runs with the
  // dialog already waiting for the operator.
  EXPECT_EQ(kinds, (QList<Kind>{Kind::Cursor, Kind::BusyOn, Kind::BusyOff, Kind::Cursor,
                                Kind::ShowModal}));
}

struct FirstDates {
  QDate processing;
  const char* from;
  const char* to;
};
void PrintTo(const FirstDates& dates, std::ostream* os) {
  *os << dates.processing.toString("dd/MM/yyyy").toStdString();
}

class FilterFirstDatesTest : public FilterDialogTest,
                             public ::testing::WithParamInterface<FirstDates> {
 protected:
  // The date goes in through the constructor because SetUp applies it to the environment, before
  // any test body could change it.
  FilterFirstDatesTest() : FilterDialogTest(GetParam().processing) {}
};

// The dialog is cancelled, yet Filtro has the same dates afterwards: the first dates are recorded
// on showing and do not wait for a confirm.
TEST_P(FilterFirstDatesTest, GoBackOneMonthFromTheProcessingDate) {
  openFilter([](TfrmFiltroSoliSupri& d) {
    EXPECT_EQ(d.depDeSol->Text(), GetParam().from);
    EXPECT_EQ(d.depAteSol->Text(), GetParam().to);
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
  EXPECT_EQ(Filtro.DataSolDe.date().toString("dd/MM/yyyy"), GetParam().from);
  EXPECT_EQ(Filtro.DataSolAte.date().toString("dd/MM/yyyy"), GetParam().to);
}

// A day that the previous month lacks becomes that month's last day: 31/03/2026 goes back to
// 28/02/2026, 31/03/2024 to 29/02/2024 in a leap year, and 31/05/2026 to 30/04/2026. The last case
// crosses the year, from 15/01/2026 to 15/12/2025.
INSTANTIATE_TEST_SUITE_P(
    Dates, FilterFirstDatesTest,
    ::testing::Values(FirstDates{QDate(2026, 3, 31), "28/02/2026", "31/03/2026"},
                      FirstDates{QDate(2024, 3, 31), "29/02/2024", "31/03/2024"},
                      FirstDates{QDate(2026, 5, 31), "30/04/2026", "31/05/2026"},
                      FirstDates{QDate(2026, 12, 18), "18/11/2026", "18/12/2026"},
                      FirstDates{QDate(2026, 1, 15), "15/12/2025", "15/01/2026"}));

// Three showings: a confirm, then changes that are cancelled, then a look at what came back.
TEST_F(FilterDialogTest, ClosingWithoutConfirmingShowsTheLastConfirmAgain) {
  openFilter([this](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.rbtTipoSupList->UserClick());
    ui.pickKeys("Tipo de Suprimentos", {"001"});
    ASSERT_TRUE(d.btnPesqTipoSup->UserClick());
    ASSERT_TRUE(d.chbPendente->UserCheck(true));
    ASSERT_TRUE(d.sbtConfirma->UserClick());
  });
  const QStringList confirmed = listedRequests();
  // Type 001 with Pendente leaves one request: the third is also of type 001 but concluded, and
  // the fourth is pending but of type 003 and dated before the range.
  EXPECT_EQ(confirmed, (QStringList{"0001/0000000001"}));

  // Changes the type choice, two boxes and the first date, so that each of them would show in the
  // third step if a cancel let it through.
  openFilter([](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.rbtTipoSupTds->UserClick());
    ASSERT_TRUE(d.chbPendente->UserCheck(false));
    ASSERT_TRUE(d.chbLiberada->UserCheck(true));
    ASSERT_TRUE(d.depDeSol->UserReplaceText("01/01/2026"));
    ASSERT_TRUE(d.sbtCancela->UserClick());
  });
  EXPECT_EQ(listedRequests(), confirmed);
  // Still the one fetch of the confirm: neither the cancel nor reopening the dialog sends another.
  EXPECT_EQ(fetches().size(), 1);

  openFilter([](TfrmFiltroSoliSupri& d) {
    EXPECT_TRUE(d.rbtTipoSupList->Checked());
    EXPECT_TRUE(d.btnPesqTipoSup->Enabled());
    EXPECT_EQ(d.ListaTipoSup, "'001'");
    EXPECT_TRUE(d.chbPendente->Checked());
    EXPECT_FALSE(d.chbLiberada->Checked());
    EXPECT_EQ(d.CodSituacao, "_P");
    EXPECT_EQ(d.depDeSol->Text(), "18/11/2026");
    EXPECT_EQ(d.depAteSol->Text(), "18/12/2026");
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
}

// The code text grows in the order of ticking, so Concluída and then Pendente gives "_C_P".
// Unticking takes out just its own code and leaves "_P"; the cancel then has to bring back the
// whole text in its old order.
TEST_F(FilterDialogTest, ReopeningKeepsTheConfirmedCodeTextInItsTickOrder) {
  openFilter([](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.chbConcluida->UserCheck(true));
    ASSERT_TRUE(d.chbPendente->UserCheck(true));
    ASSERT_TRUE(d.sbtConfirma->UserClick());
  });
  openFilter([](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.chbConcluida->UserCheck(false));
    EXPECT_EQ(d.CodSituacao, "_P");
    ASSERT_TRUE(d.sbtCancela->UserClick());
  });
  // Ticking Concluída again on activation alone would give "_P_C".
  openFilter([](TfrmFiltroSoliSupri& d) {
    EXPECT_TRUE(d.chbConcluida->Checked());
    EXPECT_EQ(d.CodSituacao, "_C_P");
    ASSERT_TRUE(d.sbtCancela->UserClick());
  });
}

// Faults at the transport, at the server and in the server's database.
enum class Fault { ConnectionBreaks, CallRefused, ServerStopped, RequestTableGone };

struct FetchFault {
  const char* name;
  Fault fault;
  // A message without "%1" passes through arg() unchanged, so one check serves every fault.
  QString message;  // "%1": the port the screen connects to
};
void PrintTo(const FetchFault& fault, std::ostream* os) {
  *os << fault.name;
}

class FilterFailedFetchTest : public FilterDialogTest,
                              public ::testing::WithParamInterface<FetchFault> {
 protected:
  // Call this after a successful confirm: the test needs a list and criteria already in place to
  // show that the fault leaves them alone.
  void inject(Fault fault) {
    switch (fault) {
      case Fault::ConnectionBreaks:
        screenConnection().OnCall = [](const QString& method) {
          if (method == "GetFiltroSoliSupri") throw Exception("A conexão com o servidor caiu.");
        };
        break;
      case Fault::CallRefused:
        network().refuse("GetFiltroSoliSupri");
        break;
      case Fault::ServerStopped:
        stopServer();
        break;
      case Fault::RequestTableGone:
        database().renameTable("SOLISUPRI", "SOLISUPRI_OLD");
        break;
    }
  }
};

TEST_P(FilterFailedFetchTest, KeepsTheListTheCriteriaAndTheDialog) {
  // Decided before the screen opens, so a database that cannot rename tables does no work for this
  // case.
  if (GetParam().fault == Fault::RequestTableGone && !database().canRenameTables())
    GTEST_SKIP() << "this database cannot rename a table";
  confirmFilter();
  const QStringList before = listedRequests();
  // The requests of 10/12, 01/12 and 25/11/2026 fall within the first dates. A baseline that is
  // not empty matters, since an empty list could not show that the failed fetch kept it.
  ASSERT_EQ(before.size(), 3);
  // A copy, because Filtro is a global that the dialog writes to.
  const TFILTRO criteria = Filtro;
  inject(GetParam().fault);

  openFilter([&](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.chbConcluida->UserCheck(true));
    ASSERT_TRUE(d.depDeSol->UserReplaceText("01/12/2026"));
    ui.expectError(GetParam().message.arg(environment.webPort));
    EXPECT_FALSE(d.sbtConfirma->UserClick());
    EXPECT_TRUE(d.Visible());
    EXPECT_FALSE(ui.busyShown());
    // Checked while the dialog is still open, so these values are the work of the failed confirm
    // and not of the cancel that follows.
    EXPECT_EQ(listedRequests(), before);
    EXPECT_FALSE(Filtro.Situacao.Concluida);
    EXPECT_EQ(Filtro.Situacao.Codigos, criteria.Situacao.Codigos);
    EXPECT_EQ(Filtro.DataSolDe, criteria.DataSolDe);
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FilterFailedFetchTest,
    ::testing::Values(
        FetchFault{"ConnectionBreaks", Fault::ConnectionBreaks, "A conexão com o servidor caiu."},
        FetchFault{"CallRefused", Fault::CallRefused,
                   "O servidor de aplicação 127.0.0.1:%1 respondeu com o estado HTTP 503."},
        FetchFault{"ServerStopped", Fault::ServerStopped,
                   "O servidor de aplicação 127.0.0.1:%1 respondeu com o estado HTTP 503."},
        FetchFault{"RequestTableGone", Fault::RequestTableGone,
                   "Erro no banco de dados do servidor de aplicação: no such table: SOLISUPRI "
                   "SQLite"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rqm::test
