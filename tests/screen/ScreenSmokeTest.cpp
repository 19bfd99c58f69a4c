/*
 * Opens the request screen against a local test server and checks how its controls follow the
 * current request. The server holds two requests, one pending and one approved, and has to exist
 * before the environment is configured, because its port goes into the settings. The list is then
 * filled by a direct remote call, and moving through it switches the buttons and edits.
 */
#include <gtest/gtest.h>

#include "filter/Cli_Rqm00501.h"
#include "host/forms/TApplication.h"
#include "host/services/Ambiente.h"
#include "screen/Cli_Rqm00500.h"
#include "screen/TfrmSoliSupri.h"
#include "tests/appserver/TestServer.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

class ScreenSmokeTest : public rqm::test::ScriptedUiTest {
 protected:
  rqm::testing::TestServer server;
  void SetUp() override {
    Ambiente::Settings s;
    s.operador = "ANA";
    s.webURL = "127.0.0.1";
    s.webPort = server.port();
    Ambiente::Configure(s);
    server.addRequest("0001", "0000000007", "P", "ANA", "F0003");
    server.addItem("0001", "0000000007", "0000000001", 1, 10);
    server.addRequest("0001", "0000000008", "A", "JOAO", "F0003");
  }
  void TearDown() override {
    Application().DestroyAllForms();
    // The global would otherwise point at a form just destroyed.
    frmSoliSupri = nullptr;
    boIdCriado = false;
    ScriptedUiTest::TearDown();
  }
};

TEST_F(ScreenSmokeTest, OpensListsAndBrowses) {
  CriaSoliSupri();
  ASSERT_TRUE(frmSoliSupri);
  TfrmSoliSupri& f = *frmSoliSupri;
  EXPECT_EQ(f.pgcPadrao->ActivePage(), f.tshFolhaDados);
  EXPECT_TRUE(f.sbtIncluir->Enabled());
  EXPECT_FALSE(f.sbtAlterar->Enabled());
  EXPECT_FALSE(f.tshFormulario->Enabled());
  QString a, b, c;
  // Fills the screen's own dataset without the filter dialog; the first record becoming current
  // also loads its single line.
  f.Remote.GetFiltroSoliSupri(a, b, c, {}, {}, "ANA", *f.cdsSoliSupri);
  EXPECT_EQ(f.cdsSoliSupri->RecordCount(), 2);
  EXPECT_EQ(f.cdsItens->RecordCount(), 1);
  EXPECT_TRUE(f.sbtAlterar->Enabled());
  EXPECT_TRUE(f.sbtExcluir->Enabled());
  EXPECT_TRUE(f.dbeCdFiliSolicitada->Enabled());
  EXPECT_EQ(f.FindComponent("dbeCdFiliSolicitada"), f.dbeCdFiliSolicitada);
  EXPECT_EQ(f.FindDataSet("qryFilial"), &f.qryFilial.Query);
  // On to the approved request, where editing and deleting are closed.
  f.cdsSoliSupri->Next();
  EXPECT_EQ(f.cdsSoliSupriIDSITUSOLISUP->DisplayText(), "Aprovada");
  EXPECT_FALSE(f.dbeCdFiliSolicitada->Enabled());
  EXPECT_FALSE(f.sbtExcluir->Enabled());
}

}  // namespace
