// rqm-db: creates a host database (schema, demo data) and fills it with large data sets.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QStringList>
#include <cstdio>

#include "db/LargeDataSet.h"
#include "db/Schema.h"
#include "db/Tables.h"
#include "host/data/Exceptions.h"
#include "host/db/DatabaseUrl.h"
#include "host/db/SqlConnection.h"

namespace {

// Goes to stdout when help is asked for, and to stderr when the command is missing or unknown.
constexpr const char* kUsage =
    "usage: rqm-db create [--demo] <database-url>\n"
    "       rqm-db generate [--suppliers N] [--clients N] [--requests N] [--lines M] "
    "<database-url>\n"
    "       rqm-db tables sqlite|interbase|mssql|oracle\n"
    "\n"
    "  create     creates the schema in a new, empty database; with --demo also the demo data\n"
    "  generate   adds a large data set on top of the demo data (benchmarks, load tests)\n"
    "  tables     prints the table definition's statements in a dialect's words, as that\n"
    "             dialect's schema script must hold them\n"
    "\n"
    "URL forms: sqlite:/abs/path.db, interbase://user@127.0.0.1:3050//abs/path.fdb,\n"
    "mssql://user@dsn-or-host/db, oracle://user@host:port/service. The password comes from\n"
    "RQM_DB_PASSWORD or the file named by RQM_DB_PASSWORD_FILE.\n";

// All arguments are checked before a connection is opened, so a mistyped call touches no database.
// Options and URL may come in either order; a second URL or an unknown option ends in the throw.
int create(const QStringList& args) {
  bool demo = false;
  QString url;
  for (const QString& arg : args) {
    if (arg == u"--demo")
      demo = true;
    else if (url.isEmpty() && !arg.startsWith(u"--"))
      url = arg;
    else
      throw Exception(QStringLiteral("Unexpected argument \"%1\".").arg(arg));
  }
  if (url.isEmpty()) throw Exception(QStringLiteral("The database URL is missing."));
  const auto parsed = rqm::db::DatabaseUrl::parse(url);
  {
    // The inner block destroys this handle before closeConnection runs. Qt expects no QSqlDatabase
    // copy to be alive when a connection is removed by name, and warns that it is still in use
    // otherwise.
    QSqlDatabase db = rqm::db::openConnection(parsed, QStringLiteral("rqm-db"));
    // Must come before createSchema, so that a database already set up is left as it was.
    if (rqm::schema::hasSchema(db))
      throw Exception(QStringLiteral("%1 already holds the schema; nothing was changed.")
                          .arg(parsed.display()));
    rqm::schema::createSchema(db, parsed.dialect, demo);
  }
  rqm::db::closeConnection(QStringLiteral("rqm-db"));
  std::printf("Created %s%s.\n", qPrintable(parsed.display()), demo ? " with the demo data" : "");
  return 0;
}

// Takes its list by value because the loop consumes it. An option given twice keeps the later
// number, and one left out keeps the value size started with.
int generate(QStringList args) {
  rqm::schema::LargeDataSetSize size;
  QString url;
  while (!args.isEmpty()) {
    const QString arg = args.takeFirst();
    // Points at the field the option sets, or is null when the argument is not one of the four
    // options and must be the URL or an error.
    int* target = arg == u"--suppliers"  ? &size.suppliers
                  : arg == u"--clients"  ? &size.clients
                  : arg == u"--requests" ? &size.requests
                  : arg == u"--lines"    ? &size.linesPerRequest
                                         : nullptr;
    if (target) {
      bool ok = false;
      *target = args.isEmpty() ? -1 : args.takeFirst().toInt(&ok);
      if (!ok || *target < 0)
        throw Exception(QStringLiteral("%1 needs a number of 0 or more.").arg(arg));
    } else if (url.isEmpty() && !arg.startsWith(u"--")) {
      url = arg;
    } else {
      throw Exception(QStringLiteral("Unexpected argument \"%1\".").arg(arg));
    }
  }
  if (url.isEmpty()) throw Exception(QStringLiteral("The database URL is missing."));
  const auto parsed = rqm::db::DatabaseUrl::parse(url);
  {
    QSqlDatabase db = rqm::db::openConnection(parsed, QStringLiteral("rqm-db"));
    rqm::schema::generateLargeDataSet(db, parsed.dialect, size);
  }
  rqm::db::closeConnection(QStringLiteral("rqm-db"));
  // These are the sizes asked for, not a count read back from the database.
  std::printf("Added %d suppliers, %d clients, %d requests of %d lines to %s.\n", size.suppliers,
              size.clients, size.requests, size.linesPerRequest, qPrintable(parsed.display()));
  return 0;
}

// Works from the definition alone and opens no database.
int tables(const QStringList& args) {
  using rqm::db::Dialect;
  for (Dialect dialect : {Dialect::Sqlite, Dialect::InterBase, Dialect::MsSql, Dialect::Oracle}) {
    // Compares the whole list with one name, so a missing argument, an extra one and an unknown
    // dialect all match nothing and reach the throw below the loop.
    if (args != QStringList{rqm::db::dialectName(dialect)}) continue;
    for (const rqm::schema::Table& table : rqm::schema::tables()) {
      // createStatements leaves the semicolon out, so it is added here.
      for (const QString& statement : rqm::schema::createStatements(table, dialect))
        std::printf("%s;\n", qPrintable(statement));
      std::printf("\n");
    }
    return 0;
  }
  throw Exception(QStringLiteral("tables takes one dialect: sqlite, interbase, mssql or oracle."));
}

}  // namespace

// Exit codes: 0 for success or requested help, 1 when a command throws an Exception, 2 for a
// missing or unknown command.
int main(int argc, char** argv) {
  // Must exist before a connection is opened, as Qt loads its SQL drivers as plugins and relies on
  // the application object for that.
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h") {
    std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? 2 : 0;
  }
  // Taking the name off leaves the command only its own arguments.
  const QString command = args.takeFirst();
  try {
    if (command == u"create") return create(args);
    if (command == u"generate") return generate(args);
    if (command == u"tables") return tables(args);
    std::fprintf(stderr, "rqm-db: unknown command \"%s\"\n\n%s", qPrintable(command), kUsage);
    return 2;
  } catch (const Exception& e) {
    std::fprintf(stderr, "rqm-db: %s\n", qPrintable(e.Message()));
    return 1;
  }
}
