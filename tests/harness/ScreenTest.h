// The fixture every screen and filter test shares: a fresh demo database, the application
// server embedded on an ephemeral loopback port (reached through a proxy that records and can
// refuse calls), the operator environment, the scripted user interface, and the package, loaded
// through the host's loader or reached directly. Package state and the application's forms are
// reset between tests, so a test reads like one operator's session:
//
//   class OpeningTheScreen : public rqm::harness::ScreenTest {};
//
//   TEST_F(OpeningTheScreen, ListsTheRequestsTheFilterFinds) {
//     signIn("ANA");
//     ui.driveModal("frmFiltroSoliSupri", [](TForm& dialog) { /* tick, type, confirm */ });
//     openScreen();  // IniProc, through the host's package loader
//     EXPECT_EQ(screen()->cdsSoliSupri->RecordCount(), 2);
//     EXPECT_EQ(network().callCount("getItens"), 1);
//   }
//
// RQM_SCREEN_TESTS_DATABASE=firebird runs the same tests on the Firebird test server
// (rqm_screen_test in cmake/Rqm.cmake registers both runs of a test executable).
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "appserver/AppServer.h"
#include "host/services/Ambiente.h"
#include "host/services/PackageLoader.h"
#include "host/services/ScriptedUserInterface.h"
#include "screen/Cli_Rqm00500.h"
#include "support/RpcProxy.h"
#include "support/ScreenDatabase.h"

class TfrmSoliSupri;

namespace rqm::harness {

// The package library this build made.
QString packageLibraryPath();

// Zeroes the package's unit state, as a fresh load has it, and destroys the application's forms
// (the package's screen and dialog among them).
void resetPackageState();

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest();
  ~ScreenTest() override;
  void SetUp() override;
  void TearDown() override;

  // The operator environment, applied at SetUp and by every helper below; change it directly
  // and call applyEnvironment() for anything else.
  Ambiente::Settings environment;
  void applyEnvironment();
  // The demo password of an operator (its code in lower case and "-demo").
  static QString demoPassword(const QString& operatorCode);
  // The logged-in operator (signed in with the demo password), the processing branch and
  // whether the screen locks that branch.
  void signIn(const QString& operatorCode, const QString& branch = QStringLiteral("0001"),
              bool branchMode = false);
  void setProductMask(const QString& mask);

  // The package through the host's loader: loads it and runs Initialize (once per test).
  PackageLoader& loadPackage();
  // IniProc, through the loader (loading the package first when needed).
  void openScreen();
  // Finalize and unload, after destroying the forms the package made.
  void unloadPackage();
  // The unit state, reached directly.
  TfrmSoliSupri* screen() const { return frmSoliSupri; }

  ScriptedUserInterface ui;
  ScreenDatabase& database() { return *database_; }
  appserver::AppServer& server() { return *server_; }
  // Where the screen's calls pass: what was called, and refusals.
  RpcProxy& network() { return *proxy_; }

  // Transport faults: the server stops (calls fail as unreachable) and comes back on the same
  // address.
  void stopServer();
  void restartServer();

 private:
  void storeDemoPasswords();
  void startServer();

  QTemporaryDir dir_;
  std::unique_ptr<UserInterfaceScope> uiScope_;
  std::unique_ptr<ScreenDatabase> database_;
  appserver::ServerOptions serverOptions_;
  std::unique_ptr<appserver::AppServer> server_;
  std::unique_ptr<RpcProxy> proxy_;
  std::unique_ptr<PackageLoader> loader_;
};

}  // namespace rqm::harness
