/*
 * Shows the source's rows for a single pick and moves the record set to the chosen one.
 */
#include "host/services/Pesquisa.h"

#include "host/forms/FieldLink.h"
#include "host/forms/SearchRows.h"
#include "host/services/UserInterface.h"

namespace Pesquisa {

bool Pesquisar(TDataSource* fonte, const QString& legenda, bool, bool avisaVazio) {
  const auto [title, emptyText] = rqm::splitCaption(legenda);
  if (!rqm::hasRows(fonte)) {
    // The caller gets false with or without the message, the same result as a cancelled pick.
    if (avisaVazio && !emptyText.isEmpty()) rqm::userInterface().showInformation(emptyText);
    return false;
  }
  const std::optional<int> picked =
      rqm::userInterface().pesquisar(rqm::searchRequestFor(*fonte, title));
  if (!picked) return false;
  rqm::moveToRecord(*fonte->DataSet(), *picked);
  return true;
}

}  // namespace Pesquisa
