// The header's search buttons, the list refresh and the e-mail notice, as an operator uses them;
// failures of the server are injected at the transport.
#include "tests/net/FakeRpcServer.h"
#include "tests/screen/EditingFixture.h"

namespace rqm::test {
namespace {

using rqm::testing::FakeRpcServer;

// Shared by the search, refresh and mail tests: it points the screen at another server and scripts
// the choice in a search dialog by the text of a row.
class Searches : public EditingFixture {
 protected:
  // The screen's next calls go to `port`.
  void redirectTo(int port) {
    // Only the port changes; the operator and the other settings stay as the fixture made them.
    environment.webPort = port;
    Ambiente::Configure(environment);
    // An open connection would go on talking to the former server; once closed, the next call
    // connects to the new port.
    f->Remote.netSoliSupri.Close();
  }
  // Picks the row whose first column is `text`.
  void pick(const QString& title, const QString& text, int column = 0) {
    // Only registers the choice, so it comes before the click that opens the dialog. Title, text
    // and column are captured by value because the function runs after pick has returned.
    ui.pickRow(title, [text, column](const SearchRequest& request) -> std::optional<int> {
      for (int i = 0; i < request.rows.size(); ++i)
        if (request.rows[i].value(column) == text) return i;
      // A fatal assertion cannot be used in a function that returns a value, so the failure is
      // recorded and no row is chosen.
      ADD_FAILURE() << "no row " << text.toStdString();
      return std::nullopt;
    });
  }
  // Reads the record, not the edit: the two can differ until the edit's text is collected.
  QString field(const char* name) {
    return f->cdsSoliSupri->FieldByName(QLatin1String(name))->AsString();
  }
};

TEST_F(Searches, PicksFillTheNewRequest) {
  open();
  ASSERT_TRUE(f->sbtIncluir->UserClick());
  pick("Filial", "0003");
  f->BtnPesqFilSolicitada->UserClick();
  EXPECT_EQ(field("CDFILAPROVSOLI"), "0003");
  EXPECT_EQ(field("NMFILAPROVSOLI"), "Filial Belo Horizonte");

  // The cost centres of the requested branch only, by code.
  ui.pickRow("Centro de Custo", 1);
  // Index 1 is the second of the two rows, counted from zero: 0400 is passed over and 0600 ends up
  // in the record.
  f->BtnPesqCtroCusto->UserClick();
  ASSERT_EQ(ui.lastSearch().rows.size(), 2);
  EXPECT_EQ(ui.lastSearch().rows[0].value(0), "0400");
  // The confirm collects the texts the pick wrote; it stops at the first check.
  ui.expectError("Filial Solicitante deve ser informada.");
  f->sbtConfirmar->UserClick();
  EXPECT_EQ(field("CDCENTCUST"), "0600");
  EXPECT_EQ(field("NMCENTCUST"), "Recursos Humanos");
  ui.clearRecord();

  // Found by its third column, the full company name. The edit then shows the registration number,
  // while the record also receives the internal code F0001.
  pick("Fornecedor", "Papelaria Central Ltda", 2);
  f->BtnPesqFornecedBene->UserClick();
  EXPECT_EQ(f->dbeCdFornecedBene->Text(), "12345678000195");
  EXPECT_EQ(field("CDFORNBENEF"), "F0001");
  EXPECT_EQ(field("IDTPIJURFORN"), "J");
  EXPECT_EQ(f->dbeNmFornecedBene->Text(), "Papelaria Central");
}

TEST_F(Searches, TheCostCentreSearchWithoutARequestedBranchFindsNothing) {
  open();
  // Has to come before the new request is started, because that is when the default requested
  // branch is filled in.
  exec("UPDATE PARGERALRQM SET CDFILSOLISUP = NULL");
  ASSERT_TRUE(f->sbtIncluir->UserClick());
  ui.expectInformation("Não há centro de custo cadastrado para filial informada.");
  f->BtnPesqCtroCusto->UserClick();
}

TEST_F(Searches, TheTypeSearchEmptiesTheLinesOnlyForAnotherType) {
  open();
  ASSERT_TRUE(f->sbtIncluir->UserClick());
  typeAndLeave(f->dbeCdTipoSup, "1");  // type 001 brings its three default lines
  ASSERT_EQ(f->cdsItens->RecordCount(), 3);
  // The typed 1 was stored as 001, so this pick changes nothing and the three lines stay.
  pick("Tipo de Suprimento", "001");
  f->BtnPesqTipoSup->UserClick();
  EXPECT_EQ(f->cdsItens->RecordCount(), 3);
  // Every type is offered, whoever the operator; the check at leaving refuses it.
  pick("Tipo de Suprimento", "002");
  f->BtnPesqTipoSup->UserClick();
  EXPECT_EQ(ui.lastSearch().rows.size(), 5);
  EXPECT_EQ(f->cdsItens->RecordCount(), 0);
  // The name is written although ANA may not use this type: the pick itself does not apply the
  // operator rule.
  EXPECT_EQ(f->dbeNmTipoSup->Text(), "Material de escritório");
  EXPECT_EQ(field("IDACERTOSOLISUP"), "N");
  ui.expectError("Operador não cadastrado para tipo de suprimento informado.");
  // The pick wrote the code without the edit being left, so the focus goes in and out to run the
  // check.
  f->dbeCdTipoSup->UserFocus();
  leave();
}

TEST_F(Searches, APickPutsABrowsedPendingRequestIntoEdit) {
  storeRequest("0000000007", "P");
  open();
  f->mnuDadosAdic->Click();
  pick("Cliente", "Comércio Atlântico Ltda", 1);
  f->BtnPesqCliente->UserClick();
  // The pick alone takes the request from browse to edit, with no click on the alter button.
  EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsEdit);
  EXPECT_EQ(field("CDCLIENTE"), "C0002");
  EXPECT_EQ(f->dbeNmCliente->Text(), "Comércio Atlântico Ltda");
}

// A browsed request that is no longer pending offers no search.
struct SituationCase {
  // Becomes the suffix of the test's name, so it is limited to letters, digits and underscores.
  const char* name;
  const char* situation;
  const char* message;
};

class SearchOnAStoredRequest : public Searches,
                               public ::testing::WithParamInterface<SituationCase> {};

TEST_P(SearchOnAStoredRequest, StopsWithTheSituationsMessage) {
  const SituationCase& c = GetParam();
  // Stored before the opening, so that the first list already holds it as the current request.
  addRequest("0001", "0000000007", QString::fromLatin1(c.situation), "ANA", "F0002");
  addItem("0001", "0000000007", "0000000001", 1, 10);
  open();
  // The buttons are disabled for such a request; their handlers refuse it all the same.
  for (TBtnPesquisa* button : {f->BtnPesqFilSolicitada, f->BtnPesqCtroCusto, f->BtnPesqFornecedBene,
                               f->BtnPesqCliente, f->BtnPesqProposta}) {
    // Names the button in any failure, as all five share the same checks.
    SCOPED_TRACE(button->Name().toStdString());
    EXPECT_FALSE(button->Enabled());
    ui.expectError(QString::fromUtf8(c.message));
    // Click reaches the handler even though the button is disabled, which the expected message
    // confirms.
    f->Dispatch([&] { button->Click(); });
    EXPECT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsBrowse);
  }
  // Checked after all five buttons: each refusal comes before any search dialog is shown.
  EXPECT_TRUE(ui.shownTexts(ScriptedUserInterface::Kind::Search).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Screen, SearchOnAStoredRequest,
    ::testing::Values(SituationCase{"approved", "A", "Solicitação está aprovada."},
                      SituationCase{"released", "L", "Solicitação está Liberada."},
                      SituationCase{"concluded", "C", "Solicitação está Concluída."}),
    [](const auto& info) { return std::string(info.param.name); });

// The pick supplies the number; the service type and the name shown on the page tell that the
// proposal check ran on it.
TEST_F(Searches, TheProposalSearchRunsTheProposalCheckAfterAPick) {
  open();
  ASSERT_TRUE(f->sbtIncluir->UserClick());
  f->mnuDadosAdic->Click();
  pick("Proposta", "0000067890");
  f->BtnPesqProposta->UserClick();
  EXPECT_EQ(field("NRPROPOSFAS"), "0000067890");
  EXPECT_EQ(field("CDTIPOSERV"), "003");
  EXPECT_EQ(f->dbeNmProposta->Text(), "Suporte técnico");
}

TEST_F(Searches, TheProposalSearchOnAServerFailureOpensNoDialog) {
  open();
  ASSERT_TRUE(f->sbtIncluir->UserClick());
  f->mnuDadosAdic->Click();
  // Answers every method alike with a failure and a text, as a server that is up but refuses
  // would.
  FakeRpcServer refusing([](const QJsonObject&) {
    return QJsonObject{
        {"value", QJsonObject{{"ok", false}, {"message", "Servidor em manutenção."}}}};
  });
  redirectTo(refusing.port());
  // Two messages in this order: the server's own text first, then the search's, which treats the
  // failed query as having found nothing.
  ui.expectError("Servidor em manutenção.").expectError("Não há proposta cadastrada.");
  f->BtnPesqProposta->UserClick();

  // A server that cannot be reached at all: only the search's own message.
  int deadPort = 0;
  {
    // Lives just long enough to obtain a port; after the closing brace nothing listens there, so
    // the next connection fails.
    FakeRpcServer gone([](const QJsonObject&) { return QJsonObject{}; });
    deadPort = gone.port();
  }
  redirectTo(deadPort);
  ui.expectError("Não há proposta cadastrada.");
  f->BtnPesqProposta->UserClick();
  EXPECT_TRUE(ui.shownTexts(ScriptedUserInterface::Kind::Search).isEmpty());
  EXPECT_EQ(f->pgcPadrao->ActivePage(), f->tshDadosAdic);
  // The busy sign has to be taken down on the failing paths too.
  EXPECT_FALSE(ui.busyShown());
}

TEST_F(Searches, TheRefreshKeepsTheCurrentRequestAndReloadsItsLines) {
  storeRequest("0000000007", "P");
  storeRequest("0000000008", "P", "0000000002", 3);
  open();
  // The second request is made current, so keeping the position can be told apart from falling
  // back to the first.
  ASSERT_TRUE(locate("0001", "0000000008"));
  // Changed behind the screen: the 4 can only appear if the refresh fetches the lines again.
  exec("UPDATE ITEMSOLISUPRI SET QTPRODSOLISUP = 4 WHERE NRSOLISUPRI = '0000000008'");
  f->sbtVerificar->UserClick();
  EXPECT_EQ(f->cdsSoliSupriNRSOLISUPRI->AsString(), "0000000008");
  EXPECT_EQ(f->cdsItensQTPRODSOLISUP->AsFloat(), 4.0);

  // Gone from the list: the first request is current.
  exec("DELETE FROM ITEMSOLISUPRI WHERE NRSOLISUPRI = '0000000008'");
  exec("DELETE FROM SOLISUPRI WHERE NRSOLISUPRI = '0000000008'");
  // The menu entry this time, where the button was used above; it runs the same refresh.
  f->mnuVerificar->Click();
  EXPECT_EQ(f->cdsSoliSupri->RecordCount(), 1);
  EXPECT_EQ(f->cdsSoliSupriNRSOLISUPRI->AsString(), "0000000007");
  EXPECT_FALSE(ui.busyShown());
}

TEST_F(Searches, TheRefreshUsesTheDialogsCriteriaEvenWhenNotConfirmed) {
  storeRequest("0000000007", "P");
  storeRequest("0000000008", "L");
  open();
  ASSERT_EQ(f->cdsSoliSupri->RecordCount(), 2);
  ui.driveModal("frmFiltroSoliSupri", [](TForm& form) {
    auto& dialog = static_cast<TfrmFiltroSoliSupri&>(form);
    // Ticked and then cancelled: the list keeps its two requests, but the dialog keeps the tick.
    // The refresh reads the dialog as it stands, so only request 8, the released one, remains.
    ASSERT_TRUE(dialog.chbLiberada->UserCheck(true));
    ASSERT_TRUE(dialog.sbtCancela->UserClick());
  });
  ASSERT_TRUE(f->sbtFiltro->UserClick());
  ASSERT_EQ(f->cdsSoliSupri->RecordCount(), 2);
  ASSERT_TRUE(f->sbtVerificar->UserClick());
  EXPECT_EQ(f->cdsSoliSupri->RecordCount(), 1);
  EXPECT_EQ(f->cdsSoliSupriNRSOLISUPRI->AsString(), "0000000008");
}

struct MailCase {
  const char* name;
  // Sent back as the value of the remote call, exactly as written here.
  const char* answer;
  const char* error;  // null: sent
};

class MailNotice : public Searches, public ::testing::WithParamInterface<MailCase> {};

// Any answer other than OK in capitals counts as a failure, and its text is what the operator
// reads.
TEST_P(MailNotice, OnlyAnExactOKIsASentNotice) {
  const MailCase& c = GetParam();
  addRequest("0001", "0000000007", "P", "ANA", "F0001");
  addItem("0001", "0000000007", "0000000001", 1, 10);
  open();
  const QString answer = QString::fromUtf8(c.answer);
  // Declared before the fake server, whose handler refers to it and to the answer, so both outlive
  // that server.
  QJsonObject sent;
  FakeRpcServer mail([&](const QJsonObject& call) {
    sent = call;
    return QJsonObject{{"value", answer}};
  });
  // Redirected only after the opening, which needs the test database's server for the list and its
  // lines.
  redirectTo(mail.port());
  if (c.error)
    ui.expectError(QString::fromUtf8(c.error));
  else
    ui.expectInformation("E-mail enviado com sucesso!");
  // The click reports false when the answer ends in an error, so the result follows the case.
  EXPECT_EQ(f->btnEmail->UserClick(), c.error == nullptr);
  EXPECT_EQ(sent.value("method").toString(), "EnviaEmail");
  // The order is part of the call: branch, number, supplier, situation, operator.
  EXPECT_EQ(sent.value("params").toArray(),
            (QJsonArray{"0001", "0000000007", "F0001", "P", "ANA"}));
  EXPECT_FALSE(ui.busyShown());
  f->Remote.netSoliSupri.Close();  // before the stand-in goes, so it need not wait for us
}

// The lower-case ok is shown as its own error text; an empty answer has no text to show, so a
// fixed message takes its place.
INSTANTIATE_TEST_SUITE_P(
    Screen, MailNotice,
    ::testing::Values(MailCase{"sent", "OK", nullptr}, MailCase{"lower_case", "ok", "ok"},
                      MailCase{"a_reason", "Fornecedor sem e-mail.", "Fornecedor sem e-mail."},
                      MailCase{"empty", "", "O servidor de aplicação não enviou o e-mail."}),
    [](const auto& info) { return std::string(info.param.name); });

// No fake server here: the success message shows that the test server's own answer is the exact OK
// the screen expects.
TEST_F(Searches, TheRealServerSpoolsTheNotice) {
  addRequest("0001", "0000000007", "P", "ANA", "F0001");
  addItem("0001", "0000000007", "0000000001", 1, 10);
  open();
  ui.expectInformation("E-mail enviado com sucesso!");
  f->btnEmail->UserClick();
}

}  // namespace
}  // namespace rqm::test
