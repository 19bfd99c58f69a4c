// Closing with pending changes asks first, on the real screen against the application server:
// Sim confirms and closes only when the confirm succeeded, Não discards and closes, Cancelar
// stays. The screen's instance stays for the next opening.
#include "tests/screen/EditingFixture.h"

namespace {

const QString kQuestion =
    QStringLiteral("Há alterações não confirmadas. Confirmá-las antes de fechar?");

struct ClosingCase {
  const char* name;
  int answer;
  bool confirmRefused;  // the server refuses the confirm
  bool closes;
  const char* stored;   // the observations in the database afterwards
  TDataSetState state;  // a refused confirm undoes what it was sending, as the screen does
};

class Closing : public rqm::test::EditingFixture,
                public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(Closing, WithAChangedRequestTheAnswerDecides) {
  const ClosingCase& c = GetParam();
  storeRequest(QStringLiteral("0000000001"), QStringLiteral("P"));
  open();
  ASSERT_TRUE(locate(QStringLiteral("0001"), QStringLiteral("0000000001")));
  ASSERT_TRUE(f->sbtAlterar->UserClick());
  ASSERT_TRUE(f->mmoObservacao->UserFocus());
  ASSERT_TRUE(f->mmoObservacao->UserType(QStringLiteral(" mais")));
  ui.answer(kQuestion, c.answer);
  if (c.confirmRefused) {
    network().refuse(QStringLiteral("ConfirmaSoli"));
    ui.expectError(
        QStringLiteral("O servidor de aplicação 127.0.0.1:%1 respondeu com o estado HTTP 503.")
            .arg(network().port()));
  }
  f->sbtFechar->UserClick();
  ui.verifyDone();
  EXPECT_EQ(f->Visible(), !c.closes);
  EXPECT_EQ(f->cdsSoliSupri->State(), c.state);
  EXPECT_EQ(scalar(QStringLiteral("SELECT DSOBSSOLISUP FROM SOLISUPRI WHERE NRSOLISUPRI = "
                                  "'0000000001'"))
                .toString(),
            QString::fromUtf8(c.stored));
  if (c.closes) {
    // The same screen comes back, showing what the database holds.
    openScreen();
    EXPECT_EQ(screen(), f);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(f->cdsSoliSupriDSOBSSOLISUP->AsString(), QString::fromUtf8(c.stored));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screen, Closing,
    ::testing::Values(
        ClosingCase{"yes_confirms", mrYes, false, true, "obs mais", TDataSetState::dsBrowse},
        ClosingCase{"yes_refused_stays", mrYes, true, false, "obs", TDataSetState::dsBrowse},
        ClosingCase{"no_discards", mrNo, false, true, "obs", TDataSetState::dsBrowse},
        ClosingCase{"cancel_stays", mrCancel, false, false, "obs", TDataSetState::dsEdit}),
    [](const auto& info) { return std::string(info.param.name); });

// A line deleted from a request that waits for the next confirm is a pending change too.
TEST_F(Closing, ALineWaitingForTheConfirmIsAskedForAndDiscarded) {
  storeRequest(QStringLiteral("0000000001"), QStringLiteral("P"));
  addItem(QStringLiteral("0001"), QStringLiteral("0000000001"), QStringLiteral("0000000002"), 1, 5);
  open();
  ASSERT_TRUE(locate(QStringLiteral("0001"), QStringLiteral("0000000001")));
  ASSERT_EQ(f->cdsItens->RecordCount(), 2);
  EXPECT_FALSE(f->HasPendingChanges());
  ASSERT_TRUE(f->sbtIncluir->UserClick());  // from the first new request on, deletions wait
  ui.answerYes(QStringLiteral("Confirma o cancelamento das alterações?"));
  ASSERT_TRUE(f->sbtCancelar->UserClick());
  ASSERT_TRUE(locate(QStringLiteral("0001"), QStringLiteral("0000000001")));
  ASSERT_TRUE(f->dbgItensSol->UserFocus());
  ui.answerYes(QStringLiteral("Confirma a exclusão do registro?"));
  ASSERT_TRUE(f->sbtExcluir->UserClick());
  ASSERT_EQ(f->cdsItens->RecordCount(), 1);
  EXPECT_TRUE(f->HasPendingChanges());
  ui.answer(kQuestion, mrNo);
  f->sbtFechar->UserClick();
  ui.verifyDone();
  EXPECT_FALSE(f->Visible());
  EXPECT_FALSE(f->HasPendingChanges());
  EXPECT_EQ(f->cdsItens->RecordCount(), 2) << "the line is back";
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMSOLISUPRI")).toInt(), 2);
}

// Nothing pending: the screen closes without a question.
TEST_F(Closing, WithoutChangesTheScreenClosesAtOnce) {
  storeRequest(QStringLiteral("0000000001"), QStringLiteral("P"));
  open();
  f->sbtFechar->UserClick();
  ui.verifyDone();
  EXPECT_FALSE(f->Visible());
}

}  // namespace
