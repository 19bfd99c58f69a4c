// Builds what a search shows from a data source: the visible fields in order and every
// record's display texts, read without moving the record set.
#pragma once

#include <QString>
#include <utility>

#include "host/data/TDataSource.h"
#include "host/forms/UserInterfacePort.h"

namespace rqm {

// A search caption is one text: the title, a "|", and the text shown when there are no rows.
std::pair<QString, QString> splitCaption(const QString& caption);

SearchRequest searchRequestFor(TDataSource& source, const QString& title);
// As above, with each row's key read from `keyField` (which may be a hidden field).
ListPickRequest listPickRequestFor(TDataSource& source, const QString& keyField,
                                   const QString& title);

// Whether the data source shows an open record set with at least one record.
bool hasRows(const TDataSource* source);

}  // namespace rqm
