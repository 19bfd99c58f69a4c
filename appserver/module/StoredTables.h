// The stored columns of the request tables, with their widths and who writes them.
#pragma once

#include <QList>
#include <QString>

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

}  // namespace rqm::appserver
