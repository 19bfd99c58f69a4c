// The command line of rqm-appserver.
#pragma once

#include <QStringList>

#include "appserver/ServerOptions.h"

namespace rqm::appserver {

struct CommandLine {
  ServerOptions options;
  bool createSchema = false;  // when the database has no tables yet
  bool demoData = false;      // with the demo's reference data and requests
  QString logLevel = QStringLiteral("info");
  bool helpShown = false;  // --help or --version printed; nothing to run
  // "set-password OPERATOR": sets that operator's password, read from --password-file or the
  // first line of standard input, instead of serving.
  QString setPasswordOf;
  QString passwordFile;
  QString configFile;  // --config: the settings not given on the command line
};

// Reads the arguments (the first is the program), the configuration file named by --config and
// the environment; the command line wins over the file. Throws Exception with a message for the
// person who started the server. Sets RQM_DB_PASSWORD_FILE from the configuration's
// database-password-file, where the database layer reads it.
CommandLine parseCommandLine(const QStringList& arguments);

// The first line of a file readable by its owner only; throws Exception otherwise.
QString readPasswordFile(const QString& path);

// sqlite:<the user's data folder>/rqm/rqm.db
QString defaultDatabaseUrl();

}  // namespace rqm::appserver
