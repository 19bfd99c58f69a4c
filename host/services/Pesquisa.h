// The single-row search over the rows of a data source.
#pragma once

#include <QString>

class TDataSource;

namespace Pesquisa {
// Offers the open rows of `fonte` (its visible fields, in order) under the caption's title;
// with no rows shows the caption's empty text (when `avisaVazio`) and returns false. True when
// a row was picked: the record set then stands on it. `incremental` is accepted for the
// callers and has no effect.
bool Pesquisar(TDataSource* fonte, const QString& legenda, bool incremental = false,
               bool avisaVazio = true);
}  // namespace Pesquisa
