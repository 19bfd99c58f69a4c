// Saved option sets of the filter: what a save stores, under which names and in which order,
// and where a load puts the values back.
#include "host/forms/OptionSetStore.h"
#include "tests/filter/FilterDialogFixture.h"

namespace rqm::test {
namespace {

// Option sets are stored per operator and screen code; this is the code the dialog shows in
// lblCodTela, so sets written here are the ones it offers.
const QString kScreen = "RQM00501";

// Reads and writes the store directly, past the dialog, so a save can be checked without a load
// and a load without a save.
class FilterOptionsTest : public FilterDialogTest {
 protected:
  std::optional<QStringList> stored(const QString& name) const {
    return OptionSetStore().load("ADMIN", kScreen, name);
  }
  void store(const QString& name, const QStringList& lines) {
    OptionSetStore().save("ADMIN", kScreen, name, lines);
  }
};

// Saving also copies the dialog's state to Filtro, and the cancel does not undo that; it sends no
// fetch, though, and the list stays empty.
TEST_F(FilterOptionsTest, SavingStoresTheListsAsHeldInTheirOrderAndRecordsTheDialog) {
  openFilter([this](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.rbtTipoSupList->UserClick());
    ui.pickKeys("Tipo de Suprimentos", {"001", "003"});
    ASSERT_TRUE(d.btnPesqTipoSup->UserClick());
    ASSERT_TRUE(d.rbtTipoSupTds->UserClick());  // the list stays until a confirm empties it
    ASSERT_TRUE(d.depDeSol->UserReplaceText("01/12/2026"));
    ui.nameOptionSetAs("Viagens");
    ASSERT_TRUE(d.btfSaveOpc->UserClick());
    // Keys are quoted and joined by commas, and a criterion without a value still gets its line.
    // stOperLanc is not among the names saved, although a load reads it.
    EXPECT_EQ(d.Opcoes, (QStringList{"stTipoSup='001','003'", "stFornBenef=", "stOperBenef=",
                                     "stSituacao=", "stOperAprov="}));
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
  // The store keeps a set's values by name, not their order.
  QStringList lines = stored("Viagens").value_or(QStringList());
  lines.sort();
  EXPECT_EQ(lines, (QStringList{"stFornBenef=", "stOperAprov=", "stOperBenef=", "stSituacao=",
                                "stTipoSup='001','003'"}));
  EXPECT_TRUE(Filtro.TipoSuprimento.Geral);
  EXPECT_EQ(Filtro.TipoSuprimento.Lista, "'001','003'");
  EXPECT_EQ(Filtro.Situacao.Codigos, "");
  EXPECT_EQ(Filtro.DataSolDe.date(), QDate(2026, 12, 1));
  EXPECT_TRUE(fetches().isEmpty());
  EXPECT_TRUE(listedRequests().isEmpty());
}

TEST_F(FilterOptionsTest, LoadingFillsTheCriteriaAndTheWorkingValuesButNotTheBoxes) {
  // Written straight to the store because the set includes stOperLanc, which a save from the
  // dialog leaves out.
  store("Aprovação", {"stTipoSup='002'", "stFornBenef='F0003'", "stOperBenef='ANA'",
                      "stSituacao=_L_C", "stOperLanc='JOAO'", "stOperAprov='MARIA'"});
  openFilter([this](TfrmFiltroSoliSupri& d) {
    // Gives the code text "_P" before the load. The load replaces the text with "_L_C" but leaves
    // this box ticked, so boxes and text may disagree until the next showing.
    ASSERT_TRUE(d.chbPendente->UserCheck(true));
    ui.chooseOptionSetNamed("Aprovação");
    ASSERT_TRUE(d.btfLoadOpc->UserClick());
    EXPECT_EQ(d.ListaTipoSup, "'002'");
    EXPECT_EQ(d.ListaFornBenef, "'F0003'");
    EXPECT_EQ(d.ListaOperBenef, "'ANA'");
    EXPECT_EQ(d.CodSituacao, "_L_C");
    EXPECT_EQ(d.ListaOperAprov, "'MARIA'");
    EXPECT_TRUE(d.chbPendente->Checked());
    EXPECT_FALSE(d.chbLiberada->Checked());
    EXPECT_TRUE(d.rbtTipoSupTds->Checked());
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
  EXPECT_EQ(Filtro.TipoSuprimento.Lista, "'002'");
  EXPECT_EQ(Filtro.FornBeneficiario.Lista, "'F0003'");
  EXPECT_EQ(Filtro.OperBeneficiario.Lista, "'ANA'");
  EXPECT_EQ(Filtro.Situacao.Codigos, "_L_C");
  EXPECT_EQ(Filtro.OperLancamento.Lista, "'JOAO'");
  EXPECT_EQ(Filtro.OperAprovacao.Lista, "'MARIA'");
  EXPECT_FALSE(Filtro.Situacao.Pendente);

  // Closed without confirming: the next showing has the loaded texts, the last confirm's rest.
  openFilter([](TfrmFiltroSoliSupri& d) {
    EXPECT_EQ(d.ListaTipoSup, "'002'");
    EXPECT_EQ(d.CodSituacao, "_L_C");
    EXPECT_FALSE(d.chbPendente->Checked());
    EXPECT_TRUE(d.rbtTipoSupTds->Checked());
    EXPECT_TRUE(d.sbtConfirma->UserClick());
  });
  ASSERT_EQ(fetches().size(), 1);
  EXPECT_EQ(fetches().front().at(0).toString(), "");  // "Todos": the loaded list is not sent
  EXPECT_EQ(fetches().front().at(2).toString(), "_L_C");
  // Request 2 is released and request 3 concluded, both within the first dates; request 1 is
  // pending and drops out.
  EXPECT_EQ(listedRequests(), (QStringList{"0001/0000000002", "0001/0000000003"}));
}

// An empty value in a set is a value: the load has to overwrite "_C" with it and not skip it as if
// nothing had been stored.
TEST_F(FilterOptionsTest, ASavedSetWithNoBoxTickedEmptiesTheCodeTextOnLoad) {
  openFilter([this](TfrmFiltroSoliSupri& d) {
    ui.nameOptionSetAs("Tudo");
    ASSERT_TRUE(d.btfSaveOpc->UserClick());
    ASSERT_TRUE(d.chbConcluida->UserCheck(true));
    EXPECT_EQ(d.CodSituacao, "_C");
    ui.chooseOptionSetNamed("Tudo");
    ASSERT_TRUE(d.btfLoadOpc->UserClick());
    EXPECT_EQ(d.CodSituacao, "");
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
  EXPECT_TRUE(stored("Tudo").value_or(QStringList()).contains("stSituacao="));
}

// A confirm with both editors empty is accepted and records invalid dates. The stored set has no
// dates of its own, so the load has nothing to put back and the typed 05/12/2026 stays.
TEST_F(FilterOptionsTest, LoadingKeepsTheEditorsWhenTheRecordedDatesAreEmpty) {
  openFilter([](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.depDeSol->UserClear());
    ASSERT_TRUE(d.depAteSol->UserClear());
    EXPECT_TRUE(d.sbtConfirma->UserClick());
  });
  ASSERT_FALSE(Filtro.DataSolDe.isValid());
  store("Pendentes", {"stSituacao=_P"});
  openFilter([this](TfrmFiltroSoliSupri& d) {
    ASSERT_TRUE(d.depDeSol->UserType("05/12/2026"));
    ui.chooseOptionSetNamed("Pendentes");
    ASSERT_TRUE(d.btfLoadOpc->UserClick());
    EXPECT_EQ(d.depDeSol->Text(), "05/12/2026");
    EXPECT_EQ(d.depAteSol->Text(), "");
    EXPECT_EQ(d.CodSituacao, "_P");
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
}

// Nothing is confirmed or saved before the load, so Filtro still has the first dates of this
// showing, and these replace the two typed ones.
TEST_F(FilterOptionsTest, LoadingPutsTheRecordedDatesBack) {
  store("Pendentes", {"stSituacao=_P"});
  openFilter([this](TfrmFiltroSoliSupri& d) {
    ui.chooseOptionSetNamed("Pendentes");
    ASSERT_TRUE(d.depDeSol->UserReplaceText("05/12/2026"));
    ASSERT_TRUE(d.depAteSol->UserReplaceText("06/12/2026"));
    ASSERT_TRUE(d.btfLoadOpc->UserClick());
    EXPECT_EQ(d.depDeSol->Text(), "18/11/2026");
    EXPECT_EQ(d.depAteSol->Text(), "18/12/2026");
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
}

// The set has a value for the dialog and one for Filtro alone, so a load that went on after the
// cancel would show in one of the two checks.
TEST_F(FilterOptionsTest, ACancelledChoiceChangesNothing) {
  store("Pendentes", {"stSituacao=_P", "stOperLanc='ANA'"});
  openFilter([this](TfrmFiltroSoliSupri& d) {
    ui.cancelChoosingOptionSet();
    EXPECT_FALSE(d.btfLoadOpc->UserClick());  // the command ends there
    EXPECT_EQ(d.CodSituacao, "");
    EXPECT_TRUE(d.sbtCancela->UserClick());
  });
  EXPECT_EQ(Filtro.OperLancamento.Lista, "");
}

}  // namespace
}  // namespace rqm::test
