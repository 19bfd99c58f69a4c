// rqm-host's settings: the INI file and the command line over it.
#include <QTemporaryDir>

#include "host/data/Exceptions.h"
#include "shell/ShellSettings.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using rqm::shell::parseShellCommandLine;

// Writes a small INI file, parses it alone and then under a full set of options, and compares the
// settings that come back. A second test feeds in bad argument lists and expects an Exception
// whose message holds a given fragment. Both hand parseShellCommandLine the whole argument list,
// program name first.
TEST(ShellCommandLineTest, TheCommandLineOverridesTheIniFile) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("rqm-host.ini");
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The quotes around the mask belong to the INI syntax: it is expected back without them,
  // semicolons included.
  file.write(
      "[Ambiente]\nOperador=ANA\nFiliProc=0002\nModuFili=true\nWebURL=10.0.0.5\n"
      "WebPort=8300\nMascaraProduto=\"99.99.999;0;_\"\n"
      "[Host]\nDatabase=sqlite:/tmp/host.db\nPackage=/opt/rqm/libPkg_Rqm00500.so\n");
  // Closing flushes the buffered text, so the parser, which is given only the path, finds the
  // whole file.
  file.close();

  const auto fromIni = parseShellCommandLine({"rqm-host", "--config", ini});
  EXPECT_EQ(fromIni.ambiente.operador, "ANA");
  // No --operator is passed here, so an operator from the INI file counts as given too.
  EXPECT_TRUE(fromIni.operatorGiven);
  EXPECT_EQ(fromIni.ambiente.filiProc, "0002");
  EXPECT_TRUE(fromIni.ambiente.moduFili);
  EXPECT_EQ(fromIni.ambiente.webURL, "10.0.0.5");
  EXPECT_EQ(fromIni.ambiente.webPort, 8300);
  EXPECT_EQ(fromIni.ambiente.productMask, "99.99.999;0;_");
  EXPECT_EQ(fromIni.databaseUrl, "sqlite:/tmp/host.db");
  EXPECT_EQ(fromIni.packagePath, "/opt/rqm/libPkg_Rqm00500.so");

  const auto overridden = parseShellCommandLine(
      {"rqm-host", "--config", ini, "--server", "127.0.0.1", "--port", "9000", "--operator", "joao",
       "--branch", "0003", "--branch-mode", "free", "--product-mask", "9999999", "--database",
       "sqlite:/tmp/other.db", "--package", "/tmp/p.so"});
  EXPECT_EQ(overridden.ambiente.webURL, "127.0.0.1");
  EXPECT_EQ(overridden.ambiente.webPort, 9000);
  // The option says joao and JOAO comes back, so the operator is upper-cased on its way in.
  EXPECT_EQ(overridden.ambiente.operador, "JOAO");
  EXPECT_EQ(overridden.ambiente.filiProc, "0003");
  EXPECT_FALSE(overridden.ambiente.moduFili);
  EXPECT_EQ(overridden.ambiente.productMask, "9999999");
  EXPECT_EQ(overridden.databaseUrl, "sqlite:/tmp/other.db");
  EXPECT_EQ(overridden.packagePath, "/tmp/p.so");
}

TEST(ShellCommandLineTest, BadOptionsAreRefusedWithTheReason) {
  // The reason is a fragment, so a message may be reworded as long as it still names the culprit.
  // 70000 is a number but lies above 65535, the highest port; abc is no number at all.
  const struct {
    QStringList arguments;
    const char* reason;
  } cases[] = {
      {{"rqm-host", "--port", "70000"}, "--port"},
      {{"rqm-host", "--port", "abc"}, "--port"},
      {{"rqm-host", "--branch-mode", "maybe"}, "--branch-mode"},
      {{"rqm-host", "--config", "/nonexistent/rqm-host.ini"}, "does not exist"},
      {{"rqm-host", "--no-such-option"}, "no-such-option"},
      {{"rqm-host", "stray"}, "stray"},
  };
  for (const auto& c : cases) {
    try {
      parseShellCommandLine(c.arguments);
      // Reached only when nothing was thrown; the miss is recorded and the loop goes on to the
      // next case.
      ADD_FAILURE() << c.arguments.join(' ').toStdString() << " was accepted";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(c.reason)) << e.Message().toStdString();
    }
  }
}

}  // namespace
