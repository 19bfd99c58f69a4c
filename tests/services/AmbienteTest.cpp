// The operator environment: settings, processing dates, the local cache hook.
#include <QTemporaryDir>

#include "host/forms/HostContext.h"
#include "host/services/Ambiente.h"
#include "tests/forms/ScriptedUiTest.h"

namespace {

// Loads operator settings from an ini file and reads them back through the static calls of
// Ambiente, then covers the date fallback and the cache refresh hook. Configure and
// SetLocalCacheRefresh change state shared by the whole process, so the fixture's destructor puts
// back default settings and an empty hook after each test. The test without a processing date
// depends on this, since it configures nothing itself.
class AmbienteTest : public ::testing::Test {
 protected:
  ~AmbienteTest() override {
    Ambiente::Configure(Ambiente::Settings());
    Ambiente::SetLocalCacheRefresh({});
  }
};

TEST_F(AmbienteTest, ReadsTheSettingsFromAnIniFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("rqm-host.ini");
  {
    // The inner block closes the file, so its text is on disk before LoadSettings opens it by
    // name.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The masks are quoted because they hold semicolons and, for E, a trailing blank, which must
    // survive loading.
    out.write(
        "[Ambiente]\nOperador=OP01\nNomeOperador=Ana Souza\nFiliProc=0001\n"
        "DataProc=2026-03-31\nModuFili=true\nWebURL=127.0.0.1\nWebPort=8211\n"
        "MascaraProduto=\"99.99.999;0;_\"\n[DataProc]\n0002=2026-03-30\n[MascaraPessoa]\nE=\"99;0; "
        "\"\n");
  }
  Ambiente::Configure(Ambiente::LoadSettings(file));
  EXPECT_EQ(Ambiente::Operador(), "OP01");
  EXPECT_EQ(Ambiente::NomeOperador(), "Ana Souza");
  EXPECT_EQ(Ambiente::FiliProc(), "0001");
  EXPECT_TRUE(Ambiente::ModuFili());
  EXPECT_EQ(Ambiente::WebURL(), "127.0.0.1");
  EXPECT_EQ(Ambiente::WebPort(), 8211);
  EXPECT_EQ(Ambiente::DBPict(0), "99.99.999;0;_");
  EXPECT_EQ(Ambiente::DBPict(1), "");
  EXPECT_EQ(Ambiente::DataProc("0001"), QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
  EXPECT_EQ(Ambiente::DataProc("0002"), QDateTime(QDate(2026, 3, 30), QTime(0, 0)));
  // Branch 9999 has no entry of its own under [DataProc], so it gets the general date, 31 March;
  // 0002 has one and gets 30 March.
  EXPECT_EQ(Ambiente::DataProc("9999"), QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
  EXPECT_EQ(Ambiente::Current().personMasks.value("E"), "99;0; ");
  EXPECT_EQ(rqm::currentOperatorCode(), "OP01");  // what the forms layer keeps option sets under
}

TEST_F(AmbienteTest, WithoutAProcessingDateTheDateIsToday) {
  EXPECT_EQ(Ambiente::DataProc("0001").date(), QDate::currentDate());
}

TEST_F(AmbienteTest, AtualizaLocalCacheCallsTheInstalledRefresh) {
  EXPECT_NO_THROW(Ambiente::AtualizaLocalCache({"PARGERALRQM"}));  // nothing installed
  QList<QStringList> calls;
  // The hook refers to a local list, so it must not be called after this test body; the fixture's
  // destructor removes it.
  Ambiente::SetLocalCacheRefresh([&](const QStringList& tables) { calls << tables; });
  Ambiente::AtualizaLocalCache({"PARGERALRQM"});
  EXPECT_EQ(calls, QList<QStringList>{QStringList{"PARGERALRQM"}});
}

}  // namespace
