// The stored columns of the request tables as the server handles them: each defined column of
// SOLISUPRI and ITEMSOLISUPRI with its packet type, its width and who writes it.
#pragma once

#include <QList>
#include <QString>

#include "appserver/sql/TableStatements.h"
#include "host/data/FieldTypes.h"

namespace rqm::appserver {

enum class ColumnRole {
  Key,     // part of the primary key
  Client,  // written from the delta the client sends
  Server,  // given by the server; a delta may carry it but never change it
};

struct StoredColumn {
  QString name;
  TFieldType type;
  int width;  // characters, texts only
  ColumnRole role;
};

const QList<StoredColumn>& requestColumns();  // SOLISUPRI
const QList<StoredColumn>& itemColumns();     // ITEMSOLISUPRI

const TableStatements& requestStatements();
const TableStatements& itemStatements();

// The names of `columns`, in order.
QStringList namesOf(const QList<StoredColumn>& columns);

}  // namespace rqm::appserver
