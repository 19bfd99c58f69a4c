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
};

// Reads the arguments (the first is the program) and the environment. Throws Exception with a
// message for the person who started the server.
CommandLine parseCommandLine(const QStringList& arguments);

// sqlite:<the user's data folder>/rqm/rqm.db
QString defaultDatabaseUrl();

}  // namespace rqm::appserver
