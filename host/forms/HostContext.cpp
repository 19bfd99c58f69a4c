/*
 * Asks the one installed provider on every request, so no operator code is cached here.
 */
#include "host/forms/HostContext.h"

namespace rqm {
namespace {
std::function<QString()>& provider() {
  static std::function<QString()> current;
  return current;
}
}  // namespace

QString currentOperatorCode() {
  return provider() ? provider()() : QString();
}

void setCurrentOperatorProvider(std::function<QString()> p) {
  provider() = std::move(p);
}
}  // namespace rqm
