// The package as the host sees it: plain exports, units initialized and finalized once, and the
// screen opened through the loader.
#include <QLibrary>

#include "filter/Cli_Rqm00501.h"
#include "host/data/Exceptions.h"
#include "host/forms/TApplication.h"
#include "host/services/Screen.h"
#include "screen/TfrmSoliSupri.h"
#include "tests/harness/ScreenTest.h"

namespace rqm::harness {
namespace {

using Kind = ScriptedUserInterface::Kind;

// The name the scripted port knows the dialog by: handlers are registered under it and showings
// are counted by it.
const QString kFilterDialog = QStringLiteral("frmFiltroSoliSupri");

// The filter dialog the first activation opens, closed without confirming.
void closeWithoutConfirming(TForm& dialog) {
  dialog.Close();
}

class PackageTest : public ScreenTest {};

TEST_F(PackageTest, ExportsItsEntriesAndUnitVariablesUnderPlainNames) {
  QLibrary library(packageLibraryPath());
  ASSERT_TRUE(library.load()) << library.errorString().toStdString();
  for (const char* name : {"IniProc", "Initialize", "Finalize", "GetPackageInfoTable"})
    EXPECT_NE(library.resolve(name), nullptr) << name;
  // Pairs each exported name with the address this executable is linked to. Were the library
  // loaded as a second copy, the addresses would differ, and tests setting these globals would not
  // touch the ones the loaded package uses.
  const std::pair<const char*, const void*> variables[] = {
      {"frmSoliSupri", &frmSoliSupri},
      {"boIdCriado", &boIdCriado},
      {"boCreate", &boCreate},
      {"boActivate", &boActivate},
      {"boInsert", &boInsert},
      {"boEntraGrid", &boEntraGrid},
      {"Filial", &Filial},
      {"NumSoli", &NumSoli},
      {"CdProduto", &CdProduto},
      {"frmFiltroSoliSupri", &frmFiltroSoliSupri},
      {"Filtro", &Filtro},
  };
  // Loaded by path or linked, it is one image: the loader's symbol is the variable itself.
  for (const auto& [name, address] : variables)
    EXPECT_EQ(reinterpret_cast<const void*>(library.resolve(name)), address) << name;
  // Nothing was initialized through this handle, so there is no Finalize to match.
  library.unload();
}

TEST_F(PackageTest, UnitTableListsTheHostUnitsThenTheFilterThenTheScreen) {
  const PackageInfoTable& table = loadPackage().infoTable();
  QStringList names;
  for (int i = 0; i < table.unitCount; ++i)
    names.append(QLatin1String(table.units[i].name));
  // At least three names, so that one or more host units stand before the two compared below.
  ASSERT_GE(names.size(), 3);
  EXPECT_EQ(names.mid(names.size() - 2),
            QStringList({QStringLiteral("Cli_Rqm00501"), QStringLiteral("Cli_Rqm00500")}));
  // One load has run Initialize once, so each unit, host units included, stands at exactly 1.
  for (int i = 0; i < table.unitCount; ++i)
    EXPECT_EQ(table.units[i].initCount, 1) << table.units[i].name;
}

// The count runs 1 after the load, 2 after initialize(), 1 after finalize() and 0 after the
// unload, where the units end. The last finalize() finds nothing left to end.
TEST_F(PackageTest, EachUnitStartsOnceAndEndsWithTheLastMatchingFinalize) {
  PackageLoader& loader = loadPackage();
  auto initialize = reinterpret_cast<void (*)()>(loader.resolve("Initialize"));
  auto finalize = reinterpret_cast<void (*)()>(loader.resolve("Finalize"));
  ASSERT_TRUE(initialize && finalize);

  // A second initialization must not run the filter unit's start again, which forgets the dialog.
  auto* dialog = reinterpret_cast<TfrmFiltroSoliSupri*>(&Filtro);
  // Only a non-null marker: the address is that of Filtro, not of a dialog, so it must be compared
  // and never used as one. The filter unit's start would null it.
  frmFiltroSoliSupri = dialog;
  initialize();
  EXPECT_EQ(frmFiltroSoliSupri, dialog);
  // Taken away again before any code can treat the marker as a real dialog.
  frmFiltroSoliSupri = nullptr;

  Filial = QStringLiteral("0001");
  Filtro.Situacao.Codigos = QStringLiteral("'P'");
  finalize();  // matches the second initialization: nothing ends yet
  EXPECT_EQ(Filial, QStringLiteral("0001"));
  EXPECT_EQ(Filtro.Situacao.Codigos, QStringLiteral("'P'"));
  loader.unload();  // the last one
  EXPECT_TRUE(Filial.isEmpty());
  EXPECT_TRUE(Filtro.Situacao.Codigos.isEmpty());

  // Set after the units have ended, so that a second ending would show by clearing it. The
  // function pointer still works after the unload because the executable is linked to the same
  // image.
  Filial = QStringLiteral("0002");
  finalize();  // more finalizations than initializations end nothing twice
  EXPECT_EQ(Filial, QStringLiteral("0002"));
}

// The same counting as above, but across two loader objects: the count belongs to the package, not
// to the loader, so first.unload() takes it from 2 to 1 and only second.unload() reaches 0.
TEST_F(PackageTest, TwoLoadersOfOnePackageStartItsUnitsOnceAndTheLastOneEndsThem) {
  PackageLoader& first = loadPackage();
  PackageLoader second(packageLibraryPath());
  frmFiltroSoliSupri = reinterpret_cast<TfrmFiltroSoliSupri*>(&Filtro);
  second.load();
  EXPECT_NE(frmFiltroSoliSupri, nullptr) << "the filter unit started again";
  frmFiltroSoliSupri = nullptr;

  // Any text works as a probe here, since ending the units empties it.
  NumSoli = QStringLiteral("0000000003");
  first.unload();
  EXPECT_EQ(NumSoli, QStringLiteral("0000000003")) << "ended while the second loader holds it";
  second.unload();
  EXPECT_TRUE(NumSoli.isEmpty());
}

TEST_F(PackageTest, TwoIniProcCallsCreateOneScreenAndShowItTwice) {
  // Has to be registered before the screen opens; a modal showing nobody scripted counts as a test
  // failure.
  ui.whenShownModal(kFilterDialog, closeWithoutConfirming);
  openScreen();
  TfrmSoliSupri* first = screen();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(boIdCriado);
  EXPECT_TRUE(first->Visible());
  EXPECT_FALSE(ui.busyShown());
  EXPECT_EQ(ui.cursor(), TCursor::crDefault);
  // The first activation opens the filter dialog once (the dialog exists from then on).
  const qsizetype dialogsAfterFirst = ui.shownTexts(Kind::ShowModal).count(kFilterDialog);
  // Ties the count to the dialog's existence: one showing if the activation created it, none if it
  // did not.
  EXPECT_EQ(dialogsAfterFirst, frmFiltroSoliSupri ? 1 : 0);

  // Hidden first, so that being visible afterwards proves the second IniProc showed the screen
  // again instead of leaving it as it was.
  first->Hide();
  openScreen();
  EXPECT_EQ(screen(), first);
  EXPECT_TRUE(first->Visible());
  EXPECT_EQ(ui.shownTexts(Kind::ShowForm).count(QStringLiteral("frmSoliSupri")), 2);
  EXPECT_EQ(ui.shownTexts(Kind::ShowModal).count(kFilterDialog), dialogsAfterFirst)
      << "the filter dialog opens on the first activation only";
  EXPECT_FALSE(ui.busyShown());
  EXPECT_EQ(ui.cursor(), TCursor::crDefault);
}

TEST_F(PackageTest, AServerDownAtTheOpeningIsReachedByTheFirstCallOnceItIsBack) {
  ui.whenShownModal(kFilterDialog, closeWithoutConfirming);
  // Down before the opening, so the screen has to be created without reaching the server.
  network().setDown(true);
  openScreen();
  ASSERT_NE(screen(), nullptr);
  EXPECT_TRUE(boIdCriado);

  network().setDown(false);
  // Called on the screen's own connection with no reconnect step in between: the first call after
  // the outage has to recover by itself.
  screen()->Remote.getItens(QStringLiteral("0001"), QStringLiteral("0000000001"),
                            *screen()->cdsItens);
  EXPECT_GT(screen()->cdsItens->RecordCount(), 0);
  EXPECT_EQ(network().callCount(QStringLiteral("getItens")), 1);
}

// A port whose busy animation fails once: the opening fails before the screen exists.
class BusyAnimationFailsOnce : public ScriptedUserInterface {
 public:
  void showBusy(int kind) override {
    if (armed) {
      // Disarmed before the throw, so the next showing goes through to the scripted port; a test
      // sets it again for another failure.
      armed = false;
      throw Exception(QStringLiteral("A animação não pôde ser mostrada."));
    }
    ScriptedUserInterface::showBusy(kind);
  }
  bool armed = true;
};

TEST_F(PackageTest, FailedOpeningPassesTheFailureOnAndTheNextIniProcCreatesTheScreen) {
  BusyAnimationFailsOnce failing;
  // The failing port replaces the fixture's for this test, so it needs the same failure callback,
  // or an unexpected showing would not be reported as a test failure.
  failing.onFailure = ui.onFailure;
  failing.whenShownModal(kFilterDialog, closeWithoutConfirming);
  // Declared after the port it installs, and so destroyed before it.
  UserInterfaceScope scope(failing);

  try {
    openScreen();
    ADD_FAILURE() << "IniProc did not fail";
  } catch (const Exception& e) {
    // Comparing the text shows that the original failure arrives, not a substitute raised on the
    // way.
    EXPECT_EQ(e.Message(), QStringLiteral("A animação não pôde ser mostrada."));
  }
  // The flag must stay false: set without a screen behind it, it would keep the next IniProc from
  // creating one.
  EXPECT_FALSE(boIdCriado);
  EXPECT_EQ(screen(), nullptr);
  EXPECT_EQ(failing.cursor(), TCursor::crDefault);
  EXPECT_FALSE(failing.busyShown());

  // The plain export lets the failure through as well, for a host that calls it by name.
  failing.armed = true;
  // Resolved by name to go around the loader's own iniProc. The port was armed again just above,
  // because the first failure had disarmed it.
  auto iniProc = reinterpret_cast<void (*)()>(loadPackage().resolve("IniProc"));
  ASSERT_NE(iniProc, nullptr);
  EXPECT_THROW(iniProc(), Exception);
  EXPECT_FALSE(boIdCriado);

  // The second failure has disarmed the port as well, so this opening succeeds without further
  // preparation.
  openScreen();
  ASSERT_NE(screen(), nullptr);
  EXPECT_TRUE(boIdCriado);
  EXPECT_TRUE(screen()->Visible());
  EXPECT_EQ(failing.cursor(), TCursor::crDefault);
  EXPECT_FALSE(failing.busyShown());
}

TEST_F(PackageTest, UnloadingReleasesTheTextsOfBothUnits) {
  ui.whenShownModal(kFilterDialog, closeWithoutConfirming);
  openScreen();
  // What a confirmed filter and a stored request leave behind.
  Filtro.TipoSuprimento.Lista = QStringLiteral("'001','002'");
  Filtro.OperBeneficiario.Lista = QStringLiteral("'ANA'");
  Filtro.FornBeneficiario.Lista = QStringLiteral("'F0001'");
  Filtro.Situacao.Codigos = QStringLiteral("'P','A'");
  Filtro.OperLancamento.Lista = QStringLiteral("'JOAO'");
  Filtro.OperAprovacao.Lista = QStringLiteral("'MARIA'");
  Filial = QStringLiteral("0001");
  NumSoli = QStringLiteral("0000000007");
  CdProduto = QStringLiteral("P0001");

  // The texts were filled after the opening, so neither the units' start nor the first activation
  // can have emptied them; only the unload is left to do it.
  unloadPackage();
  for (const QString* text :
       {&Filtro.TipoSuprimento.Lista, &Filtro.OperBeneficiario.Lista,
        &Filtro.FornBeneficiario.Lista, &Filtro.Situacao.Codigos, &Filtro.OperLancamento.Lista,
        &Filtro.OperAprovacao.Lista, &Filial, &NumSoli, &CdProduto})
    EXPECT_TRUE(text->isEmpty()) << text->toStdString();
}

TEST_F(PackageTest, LoaderRefusesWhatIsNoPackageAndKeepsNothingLoaded) {
  PackageLoader missing(QStringLiteral("/nonexistent/libPkg_None.so"));
  try {
    missing.load();
    ADD_FAILURE() << "a missing library was loaded";
  } catch (const Exception& e) {
    // The path in the message tells the user which package is missing.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("/nonexistent/libPkg_None.so")))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(missing.isLoaded());

  // This file does load as a library but lacks the entries, so the loader gets past opening it and
  // must let go of it again.
  PackageLoader notAPackage(QStringLiteral(RQM_NOT_A_PACKAGE_FILE));
  try {
    notAPackage.load();
    ADD_FAILURE() << "a library without entries was loaded";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("does not export Initialize")))
        << e.Message().toStdString();
  }
  EXPECT_FALSE(notAPackage.isLoaded());
  // After a refused load, iniProc has to throw rather than call an entry that was never found.
  EXPECT_THROW(notAPackage.iniProc(), Exception);
}

}  // namespace
}  // namespace rqm::harness
