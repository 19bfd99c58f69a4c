// What the forms layer needs to know of the host's environment, supplied by host/services
// (Ambiente) once it is loaded.
#pragma once

#include <QString>
#include <functional>

namespace rqm {
// The code of the logged-in operator; empty until the environment installs its provider.
QString currentOperatorCode();
void setCurrentOperatorProvider(std::function<QString()> provider);
}  // namespace rqm
