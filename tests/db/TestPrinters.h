// Readable failure messages and test names for Qt texts and dialects in the database tests.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

#include "host/db/DatabaseUrl.h"

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace rqm::db {
inline void PrintTo(Dialect dialect, std::ostream* os) {
  static const char* names[] = {"Sqlite", "Firebird", "MsSql", "Oracle"};
  *os << names[int(dialect)];
}
}  // namespace rqm::db
