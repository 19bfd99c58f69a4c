/*
 * Builds around each test a chain in which every link feeds the next: the database's url goes to
 * the shared connection and the server options, the server's port to the proxy, and the proxy's
 * port to the operator environment. TearDown takes the chain down from the far end, so nothing
 * outlives what it calls. The sign-in and mask helpers edit the one environment object and pass it
 * on whole through applyEnvironment, so a choice made earlier in a test stays in force. The
 * package's globals belong to the process rather than the fixture, which is why they are reset on
 * both sides of a test.
 */
#include "tests/harness/ScreenTest.h"

#include <QLoggingCategory>

#include "appserver/access/Passwords.h"
#include "appserver/sql/Sql.h"
#include "filter/Cli_Rqm00501.h"
#include "host/data/Exceptions.h"
#include "host/db/LocalCache.h"
#include "host/db/dtmDBGeral.h"
#include "host/forms/OptionSetStore.h"
#include "host/forms/TApplication.h"
#include "host/services/Screen.h"
#include "host/services/Showavi.h"
#include "module/Pkg_Rqm00500.h"

namespace rqm::harness {

QString packageLibraryPath() {
  return QStringLiteral(RQM_PACKAGE_FILE);
}

void resetPackageState() {
  Application().DestroyAllForms();
  frmSoliSupri = nullptr;
  boIdCriado = boCreate = boActivate = boInsert = boEntraGrid = false;
  Filial.clear();
  NumSoli.clear();
  CdProduto.clear();
  frmFiltroSoliSupri = nullptr;
  Filtro = TFILTRO{};
  PackageInfoTable* table = GetPackageInfoTable();
  // A count left above zero would make the next Initialize skip that unit's start.
  for (int i = 0; i < table->unitCount; ++i)
    table->units[i].initCount = 0;
}

ScreenTest::ScreenTest() {
  ui.onFailure = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
}

ScreenTest::~ScreenTest() = default;

void ScreenTest::SetUp() {
  // Port 0 lets the system pick a free one; startServer then stores the port it got.
  serverOptions_.port = 0;
  if (!qEnvironmentVariableIsSet("RQM_TEST_LOG"))
    QLoggingCategory::setFilterRules("rqm.appserver.info=false");
  ASSERT_TRUE(dir_.isValid());
  resetPackageState();
  // What an earlier test in this process may have left showing.
  Showavi::DeactiveShowAvi();
  Screen()->SetCursor(TCursor::crDefault);
  uiScope_ = std::make_unique<UserInterfaceScope>(ui);

  const ScreenDatabaseKind kind = screenDatabaseFromEnvironment();
  const QString firebird = qEnvironmentVariable("RQM_FIREBIRD_URL");
  if (kind == ScreenDatabaseKind::Firebird && firebird.isEmpty()) {
    // With Firebird chosen and no URL, a run with CI set to exactly "true" fails, so a missing
    // server cannot pass there as a skip; any other value skips.
    if (qEnvironmentVariable("CI") == u"true")
      FAIL() << "CI=true but no Firebird test server is configured (RQM_FIREBIRD_URL)";
    GTEST_SKIP() << "no Firebird test server configured (RQM_FIREBIRD_URL): source "
                    "scripts/firebird.sh and call firebird_start";
  }
  try {
    database_ = std::make_unique<ScreenDatabase>(kind, dir_.path(), firebird);
    dtmDBGeral::OpenShared(database_->url());
    // Must come before startServer: it also sets the access options that the server is constructed
    // with.
    storeDemoPasswords();
    startServer();
  } catch (const Exception& e) {
    FAIL() << "cannot prepare the screen test: " << e.Message().toStdString();
  }
  proxy_ = std::make_unique<RpcProxy>(server_->port());

  // The host's local stores live in the test's folder.
  OptionSetStore::setPathOverride(dir_.filePath(QStringLiteral("option-sets.json")));
  const QString cache = dir_.filePath(QStringLiteral("local-cache.db"));
  // Captures the path by value, because the callback runs after SetUp has returned. It uses the
  // shared connection, so TearDown clears it before closing that.
  Ambiente::SetLocalCacheRefresh([cache](const QStringList& tables) {
    db::refreshLocalCache(*dtmDBGeral::Shared(), cache, tables);
  });

  environment.operador = QStringLiteral("ADMIN");
  environment.senha = demoPassword(environment.operador);
  environment.nomeOperador = QStringLiteral("Administrador");
  environment.filiProc = QStringLiteral("0001");
  environment.webURL = QStringLiteral("127.0.0.1");
  applyEnvironment();
}

// Also runs when SetUp stopped early on a failure or skip, so each member here may still be null.
void ScreenTest::TearDown() {
  ui.verifyDone();
  resetPackageState();
  if (loader_) loader_->unload();
  loader_.reset();
  Ambiente::SetLocalCacheRefresh({});
  OptionSetStore::setPathOverride({});
  proxy_.reset();
  server_.reset();
  dtmDBGeral::CloseShared();
  database_.reset();
  uiScope_.reset();
}

void ScreenTest::applyEnvironment() {
  // Overwrites a webPort set by the test once the proxy exists, so calls keep passing through it.
  if (proxy_) environment.webPort = proxy_->port();
  Ambiente::Configure(environment);
}

QString ScreenTest::demoPassword(const QString& operatorCode) {
  return operatorCode.toLower() + QStringLiteral("-demo");
}

void ScreenTest::signIn(const QString& operatorCode, const QString& branch, bool branchMode) {
  environment.operador = operatorCode;
  environment.senha = demoPassword(operatorCode);
  // Cleared so that the name set for ADMIN does not stay with another operator.
  environment.nomeOperador.clear();
  environment.filiProc = branch;
  environment.moduFili = branchMode;
  applyEnvironment();
}

void ScreenTest::setProductMask(const QString& mask) {
  environment.productMask = mask;
  applyEnvironment();
}

PackageLoader& ScreenTest::loadPackage() {
  // The loader object survives unloadPackage, so a later call loads the package again through the
  // same one.
  if (!loader_) loader_ = std::make_unique<PackageLoader>(packageLibraryPath());
  loader_->load();
  return *loader_;
}

void ScreenTest::openScreen() {
  loadPackage().iniProc();
}

void ScreenTest::unloadPackage() {
  Application().DestroyAllForms();
  if (loader_) loader_->unload();
}

// Operators sign in as the server has it, at a test's pace: the demo passwords stored with the
// cheapest Argon2id setting, and a refused sign-in answered at once.
void ScreenTest::storeDemoPasswords() {
  serverOptions_.access.passwordCost = {1, 64 * 1024};
  serverOptions_.access.refusedSignInDelayMs = 0;
  appserver::Sql sql(database_->connection(), database_->dialect());
  // signIn with a code outside these five builds a password that was never stored.
  for (const char* op : {"ADMIN", "ANA", "CARLOS", "JOAO", "MARIA"})
    appserver::passwords::store(sql, op, demoPassword(op), serverOptions_.access.passwordCost,
                                QDateTime::currentSecsSinceEpoch());
}

void ScreenTest::startServer() {
  serverOptions_.databaseUrl = database_->url();
  serverOptions_.mail.spoolDir = dir_.filePath(QStringLiteral("spool"));
  serverOptions_.workerThreads = 4;
  // A server stopped under a connected client waits this long for it.
  serverOptions_.keepAliveSeconds = 1;
  server_ = std::make_unique<appserver::AppServer>(serverOptions_);
  server_->start();
  serverOptions_.port = server_->port();  // a restart comes back on the same port
}

void ScreenTest::stopServer() {
  server_->stop();
}

void ScreenTest::restartServer() {
  // The old server must be gone first, since the new one binds the same port. Works whether or not
  // stopServer was called before.
  server_.reset();
  startServer();
  proxy_->setServerPort(server_->port());
}

}  // namespace rqm::harness
