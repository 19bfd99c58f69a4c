// Requests created, changed, confirmed, cancelled and deleted through the screen, against the
// real server; refusals injected in the database leave nothing half-applied.
#include <QLocale>
#include <QScopeGuard>

#include "tests/screen/EditingFixture.h"

namespace rqm::test {
namespace {

// Both questions are matched against what the screen asks, so they have to stay identical to its
// wording, accents included. A test scripts the reply with ui.answerYes or ui.answerNo before the
// click that raises the question.
constexpr const char* kExcl = "Confirma a exclusão do registro?";
constexpr const char* kCanc = "Confirma o cancelamento das alterações?";
// Start of the server's report on a database error. expectDatabaseRefusal looks for it right after
// the client's own prefix and an opening quote, so the text shown begins with: Unexpected error:
// "Erro no banco de dados.
const QString kDatabaseError = QStringLiteral("Erro no banco de dados do servidor de aplicação:");

// The helpers read the tables directly while the tests read the form's data sets, so a check can
// tell what was stored from what the screen merely shows or still holds as pending.
class Operations : public EditingFixture {
 protected:
  QString stored(const QString& column, const QString& number) {
    return scalar(QStringLiteral("SELECT %1 FROM SOLISUPRI WHERE CDFILISOLI = '0001' AND "
                                 "NRSOLISUPRI = ?")
                      .arg(column),
                  {number})
        .toString();
  }
  // Counts by request number alone, without the branch that stored() filters on. A test that
  // stored the same number in two branches would get the sum of both.
  int linesStored(const QString& number) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMSOLISUPRI WHERE NRSOLISUPRI = ?"),
                  {number})
        .toInt();
  }
  // Runs `action`, which must show one error, the server's report of what its database
  // refused, naming `message` (each database words its own part of the report).
  void expectDatabaseRefusal(const QString& message, const std::function<void()>& action) {
    // Collects each error instead of keeping the last one, so a second, unexpected message makes
    // the size check below fail.
    QStringList shown;
    const auto scripted = ui.onFailure;
    // The temporary handler holds a reference to the local list, so it must not outlive this call.
    ui.onFailure = [&](const QString& text) { shown.append(text); };
    action();
    // Put back before the first assertion, because a failed ASSERT returns at once and would leave
    // the handler pointing at a list that no longer exists.
    ui.onFailure = scripted;
    // A failure here leaves this helper, not the test that called it. The size also guards the
    // access to shown[0] below.
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Unexpected error: \"%1").arg(kDatabaseError)))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(message)) << shown[0].toStdString();
  }
};

TEST_F(Operations, ANewRequestIsStoredWithItsLinesAndBecomesCurrent) {
  // With another request already in the list, being current means more than being the sole record.
  addRequest("0001", "0000000003", "P", "ANA", "F0003");
  open();
  startValidRequest();
  addLine("0000000001", "0101001", 2, 100);
  addLine("0000000002", "0101002", 1, 50, 350);
  // One click sends the header and both lines. The checks that follow look first at the tables,
  // then at the state of the screen.
  f->sbtConfirmar->UserClick();

  EXPECT_EQ(requestsStored(), 2);
  EXPECT_EQ(stored("CDTIPOSUPRI", "0000000001"), "005");
  EXPECT_EQ(stored("CDFORNBENEF", "0000000001"), "F0001");
  // The lines amount to 2 x 100 + 1 x 50 = 250, yet the approved value of the new request is zero.
  EXPECT_EQ(stored("VRAPROVADOSUP", "0000000001").toDouble(), 0.0);
  EXPECT_EQ(linesStored("0000000001"), 2);

  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(f->cdsSoliSupri->RecordCount(), 2);
  // The new request gets 0000000001 although 0000000003 is already stored, so the number does not
  // continue from the highest one in the table.
  EXPECT_EQ(f->cdsSoliSupriNRSOLISUPRI->AsString(), "0000000001");
  // No change may stay pending after a success, in the header or in the lines. A leftover would
  // keep Confirmar enabled and be sent again with the next confirm.
  EXPECT_EQ(f->cdsSoliSupri->ChangeCount(), 0);
  EXPECT_EQ(f->cdsItens->RecordCount(), 2);
  EXPECT_EQ(f->cdsItens->ChangeCount(), 0);
  EXPECT_FALSE(f->sbtConfirmar->Enabled());
  EXPECT_TRUE(f->sbtIncluir->Enabled());
  EXPECT_FALSE(ui.busyShown());
}

// "Valor Total" is the request's approved value, which the approval fills on the server: the
// lines' sum never reaches it from the screen, neither on a new request nor on changed lines.
TEST_F(Operations, TheTotalFieldShowsTheApprovedValueAndNotTheSumOfTheLines) {
  const QLocale previous;
  // The texts expected below use a decimal comma, so the test sets the locale itself rather than
  // depend on the machine's.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  // The guard restores the locale on every way out, including an early return from a failed
  // ASSERT, so later tests in the process do not inherit the Brazilian one.
  const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
  open();
  startValidRequest();
  addLine("0000000001", "0101001", 2, 120);
  // 2 x 120 = 240, worked out on the screen before anything is sent.
  ASSERT_EQ(f->cdsItensVRTOTAL->AsFloat(), 240.0);
  // The shortcut confirms just as sbtConfirmar does: the next lines find the request numbered and
  // its line stored.
  ASSERT_TRUE(f->UserShortCut("Ctrl+G"));
  ASSERT_EQ(f->cdsSoliSupriNRSOLISUPRI->AsString(), "0000000001");
  EXPECT_EQ(scalar("SELECT VRTOTAL FROM ITEMSOLISUPRI").toDouble(), 240.0);
  EXPECT_EQ(stored("VRAPROVADOSUP", "0000000001").toDouble(), 0.0);
  EXPECT_EQ(f->dbeVrTotal->Text(), "0,00");

  // Approved behind the screen: the refresh brings the server's value.
  exec("UPDATE SOLISUPRI SET VRAPROVADOSUP = 240");
  ASSERT_TRUE(f->sbtVerificar->UserClick());
  EXPECT_EQ(f->dbeVrTotal->Text(), "240,00");

  // Changed lines of a stored request leave its approved value as the server keeps it.
  ASSERT_TRUE(f->Dispatch([&] {
    f->cdsItens->Edit();
    // The first line now amounts to 5 x 120 = 600.
    f->cdsItensQTPRODSOLISUP->SetAsFloat(5);
    f->cdsItens->Post();
  }));
  addLine("0000000002", "0101002", 1, 50, 350);
  ASSERT_TRUE(f->UserShortCut("Ctrl+G"));
  EXPECT_EQ(f->cdsItens->ChangeCount(), 0);
  // 600 from the changed line plus 1 x 50 from the added one. This total differs from the approved
  // 240, so the checks below would notice if it had been copied into the header.
  EXPECT_EQ(scalar("SELECT SUM(VRTOTAL) FROM ITEMSOLISUPRI").toDouble(), 650.0);
  EXPECT_EQ(stored("VRAPROVADOSUP", "0000000001").toDouble(), 240.0);
  EXPECT_EQ(f->dbeVrTotal->Text(), "240,00");
}

TEST_F(Operations, AStoredRequestTheFilterExcludesLeavesTheCurrentOneWhereItWas) {
  storeRequest("0000000007", "P");
  // The second request has a line with another product, which later shows whose lines are on
  // display.
  storeRequest("0000000008", "P", "0000000002");
  open();
  // Requests up to yesterday: the new one, dated today by the server, is not among them.
  const QString yesterday = QDate::currentDate().addDays(-1).toString("dd/MM/yyyy");
  // The handler is registered before the click that opens the dialog, because the click does not
  // return until the modal form is closed. The form is cast without a runtime check, so the name
  // given here must belong to a TfrmFiltroSoliSupri.
  ui.driveModal("frmFiltroSoliSupri", [&](TForm& form) {
    auto& dialog = static_cast<TfrmFiltroSoliSupri&>(form);
    ASSERT_TRUE(dialog.depAteSol->UserReplaceText(yesterday));
    ASSERT_TRUE(dialog.sbtConfirma->UserClick());
  });
  ASSERT_TRUE(f->sbtFiltro->UserClick());
  // Both seeded requests pass the filter, so the list does not shrink and the later count of 2 can
  // be compared with this one.
  ASSERT_EQ(f->cdsSoliSupri->RecordCount(), 2);
  ASSERT_TRUE(locate("0001", "0000000008"));

  startValidRequest();
  addLine("0000000001", "0101001", 1, 100);
  f->sbtConfirmar->UserClick();
  // Three requests are stored but two are listed: the confirm succeeded, and the filter alone
  // keeps the new one out.
  EXPECT_EQ(requestsStored(), 3);
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(f->cdsSoliSupri->RecordCount(), 2);
  EXPECT_EQ(f->cdsSoliSupri->ChangeCount(), 0);
  EXPECT_EQ(f->cdsItens->ChangeCount(), 0);
  // The current record expected after the confirm is 0000000007, although 0000000008 was selected
  // before the new request was started.
  EXPECT_EQ(f->cdsSoliSupriNRSOLISUPRI->AsString(), "0000000007");
  ASSERT_EQ(f->cdsItens->RecordCount(), 1);
  // Product 0000000001 belongs to the line of 0000000007, while the line of 0000000008 has
  // 0000000002. The lines shown must follow the current header.
  EXPECT_EQ(f->cdsItensCDPRODSOLISUP->AsString(), "0000000001");
}

TEST_F(Operations, ARequestIsChangedDeletedAndFoundAgainThroughTheScreen) {
  open();
  startValidRequest();
  addLine("0000000001", "0101001", 1, 100);
  f->sbtConfirmar->UserClick();
  ASSERT_EQ(f->cdsSoliSupriNRSOLISUPRI->AsString(), "0000000001");

  ASSERT_TRUE(f->sbtAlterar->Enabled());
  // This goes through the menu item, where other tests click sbtAlterar; both lead to the edit
  // state.
  f->mnuAlterar->Click();
  ASSERT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsEdit);
  f->mmoObservacao->UserType("urgente");
  f->sbtConfirmar->UserClick();
  // The note is checked in the table and in the data set, since either could be right without the
  // other.
  EXPECT_EQ(stored("DSOBSSOLISUP", "0000000001"), "urgente");
  EXPECT_EQ(f->cdsSoliSupriDSOBSSOLISUP->AsString(), "urgente");

  ui.answerYes(kExcl);
  EXPECT_TRUE(f->sbtExcluir->UserClick());
  EXPECT_EQ(requestsStored(), 0);
  // The deleted request was the last one, so this also covers the screen with an empty list.
  EXPECT_EQ(f->cdsSoliSupri->RecordCount(), 0);
  EXPECT_EQ(f->pgcPadrao->ActivePage(), f->tshFolhaDados);
}

TEST_F(Operations, AConfirmOnStaleDataUndoesTheHeaderAndKeepsTheLineChanges) {
  storeRequest("0000000007", "P");
  open();
  f->sbtAlterar->UserClick();
  f->mmoObservacao->UserReplaceText("minha");
  // Header and line are changed in the same edit, so one confirm carries both and the test can see
  // which of them survives the refusal.
  f->cdsItens->Edit();
  f->cdsItensQTPRODSOLISUP->SetAsFloat(5);
  f->cdsItens->Post();
  // Another operator changed the request meanwhile.
  exec("UPDATE SOLISUPRI SET DSOBSSOLISUP = 'de outro'");

  // The server compares what the screen had read with what is stored: the screen read "obs", the
  // table now holds "de outro". The message names the field that differs.
  ui.expectError(
      "A solicitação 0001/0000000007 foi alterada por outro usuário desde que foi lida (campo "
      "DSOBSSOLISUP). Atualize a lista e tente de novo.");
  f->sbtConfirmar->UserClick();
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  // The note returns to the value read at opening, neither the one typed nor the other operator's,
  // because the refusal does not read the request again.
  EXPECT_EQ(f->cdsSoliSupriDSOBSSOLISUP->AsString(), "obs");
  EXPECT_EQ(f->cdsSoliSupri->ChangeCount(), 0);
  // The typed quantity is not lost. This pending line is what keeps Confirmar and Cancelar enabled
  // once the header has nothing left to send.
  EXPECT_EQ(f->cdsItens->ChangeCount(), 1);
  EXPECT_EQ(f->cdsItensQTPRODSOLISUP->AsFloat(), 5.0);
  EXPECT_TRUE(f->sbtConfirmar->Enabled());
  EXPECT_TRUE(f->sbtCancelar->Enabled());
  EXPECT_EQ(stored("DSOBSSOLISUP", "0000000007"), "de outro");
  EXPECT_FALSE(ui.busyShown());

  // The line change alone goes through on the next confirm.
  f->sbtConfirmar->UserClick();
  // Accepted although the screen still shows "obs" and the table "de outro": with no header change
  // left, the difference in the note no longer holds up the lines.
  EXPECT_EQ(f->cdsItens->ChangeCount(), 0);
  EXPECT_EQ(scalar("SELECT QTPRODSOLISUP FROM ITEMSOLISUPRI").toDouble(), 5.0);
}

TEST_F(Operations, AConfirmLostOnTheWayUndoesTheHeaderAndKeepsTheLineChanges) {
  storeRequest("0000000007", "P");
  open();
  f->sbtAlterar->UserClick();
  f->mmoObservacao->UserReplaceText("minha");
  f->cdsItens->Edit();
  f->cdsItensQTPRODSOLISUP->SetAsFloat(5);
  f->cdsItens->Post();
  // The call is turned away before the server handles it, so unlike a lost answer nothing can have
  // been stored.
  network().refuse("ConfirmaSoli");
  // The port is asked for at run time because it is part of the message the operator sees.
  ui.expectError(
      QStringLiteral("O servidor de aplicação 127.0.0.1:%1 respondeu com o estado HTTP 503.")
          .arg(network().port()));
  f->sbtConfirmar->UserClick();
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(f->cdsSoliSupriDSOBSSOLISUP->AsString(), "obs");
  EXPECT_EQ(f->cdsItens->ChangeCount(), 1);
  EXPECT_EQ(f->cdsItensQTPRODSOLISUP->AsFloat(), 5.0);
  EXPECT_FALSE(ui.busyShown());
  EXPECT_EQ(scalar("SELECT DSOBSSOLISUP FROM SOLISUPRI").toString(), "obs");
}

// Stored by the server, but its answer and the automatic resend's are lost on the way back (the
// proxy in front answers 502): the change stays pending, and the operator's next Confirmar sends
// the same key, gets the first answer and goes on as after a success.
class AnswerLostTwice : public Operations {
 protected:
  // A single click makes two calls, the original and its resend, and both answers are dropped, yet
  // the operator sees one error. The calling test needs at least one line change pending, or the
  // check on the change count fails.
  void confirmLosingBothAnswers() {
    network().loseAnswers("ConfirmaSoli", 2);
    ui.expectError(
        QStringLiteral("O servidor de aplicação 127.0.0.1:%1 não respondeu (HTTP 502 do proxy).")
            .arg(network().port()));
    f->sbtConfirmar->UserClick();
    ASSERT_EQ(network().callCount("ConfirmaSoli"), 2);
    EXPECT_GT(f->cdsItens->ChangeCount(), 0);
    EXPECT_TRUE(f->sbtConfirmar->Enabled());
    EXPECT_FALSE(ui.busyShown());
  }
  // Returns the third parameter of each ConfirmaSoli call, in the order of the calls. Calls that
  // were refused or whose answer was lost are included, so a position in the list stands for a
  // particular attempt.
  QStringList confirmKeys() {
    QStringList keys;
    for (const QJsonArray& params : network().params("ConfirmaSoli"))
      keys.append(params.at(2).toString());
    return keys;
  }
};

TEST_F(AnswerLostTwice, ALineOfAStoredRequestIsStoredOnceAndTheScreenGoesOn) {
  storeRequest("0000000007", "P");
  open();
  // The header is left alone, so the confirm carries a line change and no change of the request
  // itself.
  addLine("0000000002", "0101002", 1, 50, 350);
  confirmLosingBothAnswers();
  EXPECT_EQ(linesStored("0000000007"), 2);  // the first call was stored

  f->sbtConfirmar->UserClick();
  const QStringList keys = confirmKeys();
  // Two calls come from the first click and one from the second. The repeat is answered at once
  // and needs no resend.
  ASSERT_EQ(keys.size(), 3);
  EXPECT_EQ(keys[2], keys[0]);
  EXPECT_EQ(keys[1], keys[0]);
  // Still two lines. A repeat under a different key would have been handled as a new change, and
  // the line could have been inserted again.
  EXPECT_EQ(linesStored("0000000007"), 2);
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(f->cdsSoliSupriNRSOLISUPRI->AsString(), "0000000007");
  EXPECT_EQ(f->cdsItens->RecordCount(), 2);
  EXPECT_EQ(f->cdsItens->ChangeCount(), 0);
  EXPECT_EQ(f->cdsSoliSupri->ChangeCount(), 0);
  EXPECT_FALSE(f->sbtConfirmar->Enabled());
  EXPECT_TRUE(f->sbtIncluir->Enabled());
  EXPECT_FALSE(ui.busyShown());
}

TEST_F(AnswerLostTwice, ANewRequestIsStoredOnceAndBecomesCurrent) {
  storeRequest("0000000007", "P");
  open();
  startValidRequest();
  addLine("0000000001", "0101001", 2, 100);
  confirmLosingBothAnswers();
  EXPECT_EQ(requestsStored(), 2);
  EXPECT_EQ(f->cdsSoliSupri->RecordCount(), 1);  // undone on the screen, as any failed confirm

  // The header has already been taken off the list, yet the repeat has to bring the stored request
  // back and make it current: the list goes from 1 to 2 records while the table stays at 2.
  f->sbtConfirmar->UserClick();
  const QStringList keys = confirmKeys();
  ASSERT_EQ(keys.size(), 3);
  EXPECT_EQ(keys[2], keys[0]);
  EXPECT_EQ(requestsStored(), 2);
  EXPECT_EQ(linesStored("0000000001"), 1);
  EXPECT_EQ(f->cdsSoliSupri->RecordCount(), 2);
  EXPECT_EQ(f->cdsSoliSupriNRSOLISUPRI->AsString(), "0000000001");
  EXPECT_EQ(f->cdsSoliSupri->ChangeCount(), 0);
  EXPECT_EQ(f->cdsItens->RecordCount(), 1);
  EXPECT_EQ(f->cdsItens->ChangeCount(), 0);
  EXPECT_FALSE(f->sbtConfirmar->Enabled());
}

TEST_F(AnswerLostTwice, TheSameChangesKeepTheirKeyAndChangedOnesTakeANewOne) {
  storeRequest("0000000007", "P");
  open();
  addLine("0000000002", "0101002", 1, 50, 350);
  const QString unreachable =
      QStringLiteral("O servidor de aplicação 127.0.0.1:%1 respondeu com o estado HTTP 503.")
          .arg(network().port());
  // Three refusals cover the two clicks in the loop and the one after the edit, so the fourth
  // click is the first to get through. A 503 is not resent automatically, which is why four clicks
  // give exactly four keys.
  network().refuse("ConfirmaSoli", 3);  // none reaches the server
  for (int i = 0; i < 2; ++i) {
    ui.expectError(unreachable);
    f->sbtConfirmar->UserClick();
  }
  // The operator changes the new line: the key of the old changes would bring back an answer
  // that is not theirs.
  ASSERT_TRUE(f->Dispatch([&] {
    // The added line is the last one. Without this move the edit could land on the line that was
    // already stored.
    f->cdsItens->Last();
    f->cdsItens->Edit();
    f->cdsItensQTPRODSOLISUP->SetAsFloat(3);
    f->cdsItens->Post();
  }));
  ui.expectError(unreachable);
  f->sbtConfirmar->UserClick();
  // No error is scripted for this click, since the refusals are used up and it must succeed.
  f->sbtConfirmar->UserClick();
  const QStringList keys = confirmKeys();
  ASSERT_EQ(keys.size(), 4);
  // With the first key called A and the next B, the four attempts read A, A, B, B: the key changes
  // with the content, not with the number of attempts.
  EXPECT_EQ(keys[1], keys[0]);
  EXPECT_NE(keys[2], keys[1]);
  EXPECT_EQ(keys[3], keys[2]);
  EXPECT_EQ(f->cdsItens->ChangeCount(), 0);
  // The quantity stored is the edited 3, not the 1 of the first attempts.
  EXPECT_EQ(scalar("SELECT QTPRODSOLISUP FROM ITEMSOLISUPRI WHERE CDPRODSOLISUP = '0000000002'")
                .toDouble(),
            3.0);
}

// The server keeps a refusal under its key too: the same changes confirmed again once the cause
// is gone must not get that refusal back.
TEST_F(AnswerLostTwice, ARefusalHeardEndsTheKey) {
  storeRequest("0000000007", "P");
  open();
  addLine("0000000002", "0101002", 1, 50, 350);
  // This first attempt does not reach the server, so its key stays in use and the next click sends
  // it again.
  network().refuse("ConfirmaSoli");
  ui.expectError(
      QStringLiteral("O servidor de aplicação 127.0.0.1:%1 respondeu com o estado HTTP 503.")
          .arg(network().port()));
  f->sbtConfirmar->UserClick();
  exec("UPDATE SOLISUPRI SET IDSITUSOLISUP = 'A'");  // approved meanwhile: ANA may not change it
  ui.expectError("Operador não tem permissão para alterar a solicitação de suprimento.");
  f->sbtConfirmar->UserClick();
  // The refusal undoes nothing in the lines, so the same change can be confirmed again without
  // retyping it.
  EXPECT_EQ(f->cdsItens->ChangeCount(), 1);

  exec("UPDATE SOLISUPRI SET IDSITUSOLISUP = 'P'");
  f->sbtConfirmar->UserClick();
  const QStringList keys = confirmKeys();
  ASSERT_EQ(keys.size(), 3);
  EXPECT_EQ(keys[1], keys[0]);
  // The second attempt was answered by the server, and that ends its key. Reusing it here would
  // return the stored permission error even though the request is pending again.
  EXPECT_NE(keys[2], keys[1]);
  EXPECT_EQ(f->cdsItens->ChangeCount(), 0);
  EXPECT_EQ(linesStored("0000000007"), 2);
}

TEST_F(Operations, ARefusedNewRequestLeavesTheListAndKeepsItsLinesPending) {
  storeRequest("0000000007", "P");
  open();
  // Set after storeRequest, which itself writes a line to this table.
  database().failWritesTo("ITEMSOLISUPRI", "linhas bloqueadas");
  startValidRequest();
  addLine("0000000001", "0101001", 1, 100);
  addLine("0000000002", "0101002", 1, 50, 350);
  expectDatabaseRefusal("linhas bloqueadas", [&] { f->sbtConfirmar->UserClick(); });

  // The header is not kept without its lines: the table still holds just the request seeded at the
  // start.
  EXPECT_EQ(requestsStored(), 1);
  EXPECT_EQ(f->cdsSoliSupri->RecordCount(), 1);
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  // The list is back to the seeded request, which has one line, but the grid keeps the two lines
  // typed for the refused one until they are confirmed or cancelled.
  EXPECT_EQ(f->cdsItens->RecordCount(), 2);
  EXPECT_EQ(f->cdsItens->ChangeCount(), 2);

  // Cancelling them asks first, then undoes them all.
  ui.answerNo(kCanc);
  f->sbtCancelar->UserClick();
  // Answering no leaves both pending lines as they were.
  EXPECT_EQ(f->cdsItens->ChangeCount(), 2);
  ui.answerYes(kCanc);
  f->sbtCancelar->UserClick();
  EXPECT_EQ(f->cdsItens->ChangeCount(), 0);
  EXPECT_FALSE(f->sbtConfirmar->Enabled());
  // The request shown has its own line again, and may be changed.
  ASSERT_EQ(f->cdsItens->RecordCount(), 1);
  EXPECT_EQ(f->cdsItensCDPRODSOLISUP->AsString(), "0000000001");
  EXPECT_TRUE(f->sbtAlterar->Enabled());
}

TEST_F(Operations, ADeletionTheServerRefusesBringsTheRequestBack) {
  storeRequest("0000000007", "P");
  storeRequest("0000000008", "P", "0000000002", 3);
  open();
  // The request to delete is not the last in the list, so its return to the same place can be told
  // from the cursor simply resting on the neighbour.
  ASSERT_TRUE(locate("0001", "0000000007"));
  // Approved meanwhile: the server refuses to delete it.
  exec("UPDATE SOLISUPRI SET IDSITUSOLISUP = 'A' WHERE NRSOLISUPRI = '0000000007'");
  ui.answerYes(kExcl);
  ui.expectError(
      "A solicitação 0001/0000000007 foi alterada por outro usuário desde que foi lida (campo "
      "IDSITUSOLISUP). Atualize a lista e tente de novo.");
  f->sbtExcluir->UserClick();
  EXPECT_EQ(requestsStored(), 2);
  EXPECT_EQ(f->cdsSoliSupri->RecordCount(), 2);
  EXPECT_EQ(f->cdsSoliSupri->ChangeCount(), 0);
  // The situation shown is still the "P" that was read, not the stored "A": the deletion is undone
  // from the screen's own data, without reading the request again.
  EXPECT_EQ(f->cdsSoliSupriIDSITUSOLISUP->AsString(), "P");
  EXPECT_EQ(f->cdsSoliSupriNRSOLISUPRI->AsString(), "0000000007");
  ASSERT_EQ(f->cdsItens->RecordCount(), 1);
  // The lines come back with their header. The neighbour's line would show product 0000000002.
  EXPECT_EQ(f->cdsItensCDPRODSOLISUP->AsString(), "0000000001");
  EXPECT_FALSE(ui.busyShown());
}

TEST_F(Operations, ChangesAreRefusedForReleasedAndConcludedRequests) {
  storeRequest("0000000001", "L");
  storeRequest("0000000002", "C");
  open();
  // Each situation is paired with its own message. The refusal comes before the record enters the
  // edit state, so there is nothing to cancel between rounds.
  for (const auto& [number, message] : {std::pair{"0000000001", "Solicitação está Liberada."},
                                        std::pair{"0000000002", "Solicitação está Concluída."}}) {
    ASSERT_TRUE(locate("0001", number));
    ui.expectError(QString::fromUtf8(message));
    f->sbtAlterar->UserClick();
    EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  }
}

TEST_F(Operations, CancelOfANewRequestRestoresTheListAndTheItemsOfTheCurrentRequest) {
  storeRequest("0000000007", "P");
  open();
  startValidRequest();
  // The line has a product the stored request does not use, so a line left over from the cancelled
  // request would show up in the check below.
  addLine("0000000002", "0101002", 1, 50, 350);
  ui.answerYes(kCanc);
  f->sbtCancelar->UserClick();
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(f->cdsSoliSupri->RecordCount(), 1);
  // One line, and it is the stored request's own: the line typed for the new request is gone and
  // the earlier one is shown again.
  ASSERT_EQ(f->cdsItens->RecordCount(), 1);
  EXPECT_EQ(f->cdsItensCDPRODSOLISUP->AsString(), "0000000001");
  EXPECT_EQ(requestsStored(), 1);
}

TEST_F(Operations, WhileTheLinesHaveTheFocusTheCommandsWorkOnTheLines) {
  storeRequest("0000000007", "P");
  addItem("0001", "0000000007", "0000000002", 1, 10);
  open();
  f->mnuFormulario->Click();
  ASSERT_TRUE(f->dbgItensSol->UserFocus());
  // The flag follows the focus, and it changes what the shared commands act on: sbtExcluir, which
  // deletes a request in other tests, deletes a line here.
  ASSERT_TRUE(f->boFocoGrid);

  ui.answerNo(kExcl);
  f->sbtExcluir->UserClick();
  EXPECT_EQ(f->cdsItens->RecordCount(), 2);
  ui.answerYes(kExcl);
  f->sbtExcluir->UserClick();
  EXPECT_EQ(f->cdsItens->RecordCount(), 1);
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  // The request itself is untouched by the line deletion.
  EXPECT_EQ(requestsStored(), 1);

  f->mnuIncluir->Click();
  EXPECT_EQ(f->cdsItens->State(), TDataSetState::dsInsert);
  // Including a line puts the lines in the insert state while the header stays in browse.
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  // The deletion action works on a line of a new request only.
  f->ActionDeleta->Execute();
  // The request here is a stored one, so the action must leave the line being inserted alone.
  EXPECT_EQ(f->cdsItens->State(), TDataSetState::dsInsert);
}

TEST_F(Operations, AfterANewRequestWasStartedALineDeletionWaitsForTheConfirm) {
  storeRequest("0000000007", "P");
  addItem("0001", "0000000007", "0000000002", 1, 10);
  open();
  // Starting and cancelling a request is the condition under test. After it, both lines of the
  // stored request must be back before the deletion is tried.
  f->sbtIncluir->UserClick();
  ui.answerYes(kCanc);
  f->sbtCancelar->UserClick();
  ASSERT_EQ(f->cdsItens->RecordCount(), 2);

  f->mnuFormulario->Click();
  ASSERT_TRUE(f->dbgItensSol->UserFocus());
  ui.answerYes(kExcl);
  f->sbtExcluir->UserClick();
  EXPECT_EQ(f->cdsItens->RecordCount(), 1);
  EXPECT_EQ(f->cdsItens->ChangeCount(), 1);
  // The deletion is not sent by its own call. It counts as one pending change, and the table keeps
  // both lines until the confirm.
  EXPECT_EQ(network().callCount("SetItens"), 0);
  EXPECT_TRUE(f->sbtConfirmar->Enabled());
  EXPECT_TRUE(f->sbtCancelar->Enabled());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI").toInt(), 2);

  f->sbtConfirmar->UserClick();
  EXPECT_EQ(f->cdsItens->ChangeCount(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ITEMSOLISUPRI").toInt(), 1);
}

TEST_F(Operations, TheDefaultRequestedBranchMayBeMissingOrUnknown) {
  open();
  // Changed while the screen is already open. Both values set in this test take effect, so the
  // default is read when a request is started, not once at opening.
  exec("UPDATE PARGERALRQM SET CDFILSOLISUP = NULL");
  f->sbtIncluir->UserClick();
  EXPECT_EQ(f->cdsSoliSupriCDFILAPROVSOLI->AsString(), "");
  ui.answerYes(kCanc);
  f->sbtCancelar->UserClick();

  exec("UPDATE PARGERALRQM SET CDFILSOLISUP = '0099'");
  ui.expectError("Filial não cadastrada.");
  f->sbtIncluir->UserClick();
  // The unknown branch raises an error but does not stop the inclusion: the code stays in the
  // field and the focus goes there for the operator to correct it.
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsInsert);
  EXPECT_EQ(f->cdsSoliSupriCDFILAPROVSOLI->AsString(), "0099");
  EXPECT_TRUE(f->dbeCdFiliSolicitada->Focused());
}

}  // namespace
}  // namespace rqm::test
