/*
 * Opens the multi-row pick with the old list preselected and rewrites the list only after a
 * confirmed choice.
 */
#include "host/services/Pesqlista.h"

#include "host/data/KeyList.h"
#include "host/forms/SearchRows.h"
#include "host/services/UserInterface.h"

namespace Pesqlista {

bool PesquisaLista(TDataSource* fonte, const QString& campoChave, const QString& legenda, bool,
                   QString& lista) {
  const auto [title, emptyText] = rqm::splitCaption(legenda);
  if (!rqm::hasRows(fonte)) {
    if (!emptyText.isEmpty()) rqm::userInterface().showInformation(emptyText);
    return false;
  }
  rqm::ListPickRequest request = rqm::listPickRequestFor(*fonte, campoChave, title);
  // A list text that cannot be parsed preselects nothing; the pick still opens.
  request.selectedKeys = rqm::parseKeyList(lista).value_or(QStringList());
  const std::optional<QStringList> chosen = rqm::userInterface().pesquisaLista(request);
  if (!chosen) return false;
  QStringList keys;
  // Unknown and repeated keys are dropped, keeping the order of the answer; a confirmed empty
  // choice empties the list.
  for (const QString& key : *chosen)
    if (request.keys.contains(key) && !keys.contains(key)) keys.append(key);
  lista = rqm::formatKeyList(keys);
  return true;
}

}  // namespace Pesqlista
