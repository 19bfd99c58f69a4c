// What rqm-host starts with: an INI file, then the command line over it.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include "host/services/Ambiente.h"

namespace rqm::shell {

struct ShellSettings {
  Ambiente::Settings ambiente;  // operator, branch, branch mode, server, masks
  QString databaseUrl;          // the host database the lookups run on
  QString packagePath;          // the module's package
  QString configFile;           // the INI file read, if any
  bool demo = false;
  QString demoDir;             // where the demo keeps its database and mail
  bool resetDemo = false;      // start the demo from fresh data
  bool operatorGiven = false;  // --operator or Operador in the INI: no log-in dialog
  QString screenshotFile;      // save the main window there once the list shows, then quit
  QString locale;              // [Host] Locale or --locale: dates and amounts; empty: the system's
  bool helpShown = false;      // --help or --version printed: nothing else to do
};

// The INI file read when --config names none: rqm-host.ini in the user's configuration folder.
QString defaultConfigFile();
// The package next to the program: <bin>/../lib/libPkg_Rqm00500.so.
QString defaultPackagePath();
// The demo's folder when --demo-dir names none: ~/.local/share/rqm-demo.
QString defaultDemoDir();

// The locale of every screen: the one the settings name, else the system's; on a machine
// without regional settings (the C locale), Brazilian Portuguese.
QLocale screenLocale(const QString& named);

// Reads the INI file ([Ambiente] as Ambiente::LoadSettings reads it, and [Host] with Database
// Package and Locale), then applies the options of `arguments` (program name first). Throws
// Exception with the reason for an unknown option or a bad value.
ShellSettings parseShellCommandLine(const QStringList& arguments);

}  // namespace rqm::shell
