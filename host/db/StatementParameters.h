// The named parameters (":NAME") of a statement text and its form with positional markers.
#pragma once

#include <QString>
#include <QStringList>

namespace rqm::db {

struct PositionalStatement {
  QString text;       // every ":NAME" outside literals and comments replaced by "?"
  QStringList names;  // the parameter of each "?", in order, in upper case; repeats allowed
};

PositionalStatement toPositional(const QString& statement);

}  // namespace rqm::db
