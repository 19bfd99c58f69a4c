// The multi-row pick: the operator chooses several rows of a data source and their keys are
// written as a list text (format in host/data/KeyList.h: 'A01','B02').
#pragma once

#include <QString>

class TDataSource;

namespace Pesqlista {
// Offers the open rows of `fonte` with the keys of `lista` preselected. On a confirmed pick
// `lista` becomes the chosen keys of `campoChave` (only keys of the offered rows, each once)
// and the result is true; a cancelled pick, or no rows (the caption's empty text is shown),
// leaves `lista` as it was and gives false. `incremental` has no effect.
bool PesquisaLista(TDataSource* fonte, const QString& campoChave, const QString& legenda,
                   bool incremental, QString& lista);
}  // namespace Pesqlista
