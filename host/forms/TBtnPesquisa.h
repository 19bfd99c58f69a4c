// The lookup button beside a code field: offers the rows of its data source and lets the
// screen copy the picked row.
#pragma once

#include "host/data/TDataSource.h"
#include "host/forms/TButtonFlat.h"

class TBtnPesquisa : public TButtonFlat {
 public:
  TBtnPesquisa(TForm& owner, QString name);

  TControl* Associate = nullptr;  // the code field it stands beside
  QString Title;
  rqm::DataSourceRef DataSource;
  QString EmptyError;  // shown instead of the search when there are no rows

  // Before the search: the screen prepares the rows, or sets the flag false (or aborts) to
  // stop the search.
  std::function<void(TObject* Sender, bool& Continue)> OnBeforePesq;
  // After a pick, with the data source standing on the picked row.
  TNotifyEvent OnAfterPesq;

  // Without a data source only OnClick runs. Otherwise OnBeforePesq, then the search over the
  // data source's visible fields under Title (EmptyError as information when there are no
  // rows), then, on a pick, OnAfterPesq. Closing the search without a pick ends quietly.
  void Click() override;
};
