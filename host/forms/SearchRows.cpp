/*
 * Turns the record set behind a data source into the request for a search or a pick list. Both
 * builders share one pass that collects columns and display texts, then add their own part: the
 * current row or the keys. Without an open record set the request carries its title but no columns
 * or rows.
 */
#include "host/forms/SearchRows.h"

#include "host/data/Exceptions.h"

namespace rqm {

std::pair<QString, QString> splitCaption(const QString& caption) {
  // Splits at the first bar only: "A|B|C" gives "A" and "B|C". Without a bar the second text is
  // empty.
  const int bar = int(caption.indexOf(QLatin1Char('|')));
  if (bar < 0) return {caption, QString()};
  return {caption.left(bar), caption.mid(bar + 1)};
}

bool hasRows(const TDataSource* source) {
  const TClientDataSet* set = source ? source->DataSet() : nullptr;
  return set && set->Active() && !set->IsEmpty();
}

namespace {
template <class Request>
void fillRows(TDataSource& source, Request& request) {
  TClientDataSet* set = source.DataSet();
  if (!set || !set->Active()) return;
  // The same list drives the columns and the texts of each row, so the nth text belongs to the nth
  // column.
  QList<TField*> visible;
  for (TField* field : set->Fields()) {
    if (!field->Visible) continue;
    visible.append(field);
    request.columns.append(SearchColumn{field->FieldName(), field->DisplayLabel.isEmpty()
                                                                ? field->FieldName()
                                                                : field->DisplayLabel});
  }
  for (int row = 0; row < set->RecordCount(); ++row) {
    QStringList texts;
    set->ReadRecord(row, [&] {
      for (TField* field : visible)
        texts.append(field->DisplayText());
    });
    request.rows.append(texts);
  }
}
}  // namespace

SearchRequest searchRequestFor(TDataSource& source, const QString& title) {
  SearchRequest request;
  request.title = title;
  fillRows(source, request);
  // RecNo counts from 1 and the request's rows from 0, so record 3 is row 2. An empty set leaves
  // currentRow at its initial value.
  if (TClientDataSet* set = source.DataSet(); set && set->Active() && !set->IsEmpty())
    request.currentRow = set->RecNo() - 1;
  return request;
}

ListPickRequest listPickRequestFor(TDataSource& source, const QString& keyField,
                                   const QString& title) {
  ListPickRequest request;
  request.title = title;
  request.keyField = keyField;
  fillRows(source, request);
  TClientDataSet* set = source.DataSet();
  if (!set || !set->Active()) return request;
  TField* key = set->FieldByName(keyField);
  // Walks the records in the same order as fillRows, so the key at a position belongs to the row
  // at that position.
  for (int row = 0; row < set->RecordCount(); ++row)
    set->ReadRecord(row, [&] { request.keys.append(key->AsString()); });
  return request;
}

}  // namespace rqm
