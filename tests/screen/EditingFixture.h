// The screen as an operator has it: the application server on an ephemeral loopback port over a
// fresh database (reference data of the demo, no requests), the lookups on the same database,
// the scripted user interface, and the screen created and showing its list.
#pragma once

#include <gtest/gtest.h>

#include "filter/Cli_Rqm00501.h"
#include "host/db/dtmDBGeral.h"
#include "host/forms/TApplication.h"
#include "host/services/Ambiente.h"
#include "screen/Cli_Rqm00500.h"
#include "screen/TfrmSoliSupri.h"
#include "tests/appserver/TestServer.h"
#include "tests/forms/ScriptedUiTest.h"

namespace rqm::test {

class EditingFixture : public ScriptedUiTest {
 protected:
  rqm::testing::TestServer server;
  TfrmSoliSupri* f = nullptr;

  void SetUp() override {
    ScriptedUiTest::SetUp();
    signIn(QStringLiteral("ANA"), QStringLiteral("Ana Paula Souza"));
    dtmDBGeral::OpenShared(server.options().databaseUrl);
  }
  void TearDown() override {
    Application().DestroyAllForms();
    frmSoliSupri = nullptr;
    boIdCriado = false;
    boInsert = false;
    dtmDBGeral::CloseShared();
    ScriptedUiTest::TearDown();
  }

  void signIn(const QString& code, const QString& name, int port = 0) {
    Ambiente::Settings s;
    s.operador = code;
    s.nomeOperador = name;
    s.webURL = QStringLiteral("127.0.0.1");
    s.webPort = port ? port : server.port();
    Ambiente::Configure(s);
  }

  // The screen, its list read with the filter's criteria.
  TfrmSoliSupri& openScreen() {
    CriaSoliSupri();
    f = frmSoliSupri;
    f->sbtVerificarClick(f->sbtVerificar);
    return *f;
  }

  bool locate(const QString& branch, const QString& number) {
    return f->cdsSoliSupri->Locate({QStringLiteral("CDFILISOLI"), QStringLiteral("NRSOLISUPRI")},
                                   {branch, number}, true);
  }

  // Types into an edit and leaves it for the observations memo, as a Tab would.
  bool typeAndLeave(TEdit* edit, const QString& text) {
    edit->UserReplaceText(text);
    return leave();
  }
  bool leave() {
    TControl* away = f->pgcPadrao->ActivePage() == f->tshDadosAdic
                         ? static_cast<TControl*>(f->dbrReceber)
                         : static_cast<TControl*>(f->mmoObservacao);
    return away->UserFocus();
  }

  // Incluir, then the header of a request every check accepts (the requested branch comes from
  // the module's parameters).
  void startValidRequest() {
    ASSERT_TRUE(f->sbtIncluir->UserClick());
    ASSERT_EQ(f->cdsSoliSupri->State(), TDataSetState::dsInsert);
    fillValidHeader();
  }
  void fillValidHeader() {
    typeAndLeave(f->dbeCdFiliSolicitante, QStringLiteral("1"));
    typeAndLeave(f->dbeCdTipoSup, QStringLiteral("1"));
    typeAndLeave(f->dbeCdFornecedBene, QStringLiteral("12345678000195"));
  }

  // An item line as the item entry leaves it; the lines' own entry is tested with the items.
  void addLine(const QString& product, const QString& treeCode, double quantity, double value,
               double limit = 1500) {
    TClientDataSet& items = *f->cdsItens;
    items.Append();
    f->cdsItensCDFILISOLI->SetAsString(f->cdsSoliSupriCDFILISOLI->AsString());
    f->cdsItensNRSOLISUPRI->SetAsString(f->cdsSoliSupriNRSOLISUPRI->AsString());
    f->cdsItensCDPRODSOLISUP->SetAsString(product);
    f->cdsItensCDARVPROD->SetAsString(treeCode);
    f->cdsItensNMPRODUTO->SetAsString(QStringLiteral("Produto ") + treeCode);
    f->cdsItensSGUNIDADE->SetAsString(QStringLiteral("UN"));
    f->cdsItensQTPRODSOLISUP->SetAsFloat(quantity);
    f->cdsItensVRLIMITESOLISUP->SetAsFloat(limit);
    f->cdsItensVRITEMSOLISUP->SetAsFloat(value);
    f->cdsItensVRTOTAL->SetAsFloat(quantity * value);
    items.Post();
  }

  int requestsStored() {
    return server.scalar(QStringLiteral("SELECT COUNT(*) FROM SOLISUPRI")).toInt();
  }
};

}  // namespace rqm::test
