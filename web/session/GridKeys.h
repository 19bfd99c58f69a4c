// A grid's keys as the desktop's grid takes them: arrows, pages, Home/End, Tab, Insert,
// Ctrl+Enter or Alt+Down for the cell's button.
#pragma once

#include <QString>

#include "web/session/ModelPicture.h"

namespace rqm::web {

// False for a key the grid does not take.
bool gridKey(TDBGrid& grid, const GridViewport& viewport, const QString& key, bool ctrl);

}  // namespace rqm::web
