#include "host/db/SqliteFunctions.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/data/Exceptions.h"

namespace rqm::db {

namespace {

// NVL(a, b): a unless it is null, else b.
void nvl(sqlite3_context* context, int, sqlite3_value** argv) {
  sqlite3_result_value(context, sqlite3_value_type(argv[0]) != SQLITE_NULL ? argv[0] : argv[1]);
}

// TO_NUMBER(x): a number stays as it is, a text that holds a number becomes it, null and the
// empty text (which Oracle takes for null) give null; any other text is an error, as on Oracle.
void toNumber(sqlite3_context* context, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      sqlite3_result_value(context, argv[0]);
      return;
    case SQLITE_TEXT: {
      const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
      if (!*text) {
        sqlite3_result_null(context);
        return;
      }
      while (*text == ' ')
        ++text;
      if (*text) {
        char* end = nullptr;
        errno = 0;
        const long long whole = std::strtoll(text, &end, 10);
        const bool inRange = errno != ERANGE;
        while (*end == ' ')
          ++end;
        if (!*end && inRange) {
          sqlite3_result_int64(context, whole);
          return;
        }
        const double value = std::strtod(text, &end);
        while (*end == ' ')
          ++end;
        if (!*end) {
          sqlite3_result_double(context, value);
          return;
        }
      }
      break;
    }
    default:
      break;
  }
  sqlite3_result_error(context, "TO_NUMBER: invalid number", -1);
}

}  // namespace

void registerSqliteFunctions(QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
    throw Exception(QStringLiteral("The SQLite connection has no database handle."));
  sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.constData());
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  if (sqlite3_create_function(sqlite, "NVL", 2, flags, nullptr, nvl, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_create_function(sqlite, "TO_NUMBER", 1, flags, nullptr, toNumber, nullptr, nullptr) !=
          SQLITE_OK)
    throw Exception(QStringLiteral("Cannot register the SQL functions on SQLite: %1")
                        .arg(QString::fromUtf8(sqlite3_errmsg(sqlite))));
}

}  // namespace rqm::db
