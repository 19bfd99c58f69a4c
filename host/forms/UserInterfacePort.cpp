/*
 * Keeps one process-wide pointer to the installed port, which callers reach through an accessor
 * that throws while it is null. The port stays owned by whoever installed it.
 */
#include "host/forms/UserInterfacePort.h"

#include "host/data/Exceptions.h"

namespace rqm {
namespace {
UserInterface* currentPort = nullptr;
}

UserInterface& userInterface() {
  if (!currentPort)
    throw Exception(QStringLiteral("Nenhuma interface com o usuário foi instalada."));
  return *currentPort;
}

bool hasUserInterface() {
  return currentPort != nullptr;
}

void setUserInterface(UserInterface* port) {
  currentPort = port;
}

// Scopes may nest, provided they end in reverse order, since each restores the pointer it found.
UserInterfaceScope::UserInterfaceScope(UserInterface& port) : previous_(currentPort) {
  currentPort = &port;
}

UserInterfaceScope::~UserInterfaceScope() {
  currentPort = previous_;
}

// Without an installed port, the accessor's Exception leaves here instead of EAbort.
void showErrorAndAbort(const QString& text) {
  userInterface().showError(text);
  throw EAbort();
}

int modalResultOf(TMsgDlgBtn button) {
  switch (button) {
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
    case mbAbort:
      return mrAbort;
    case mbRetry:
      return mrRetry;
    case mbIgnore:
      return mrIgnore;
    case mbAll:
      return mrAll;
  }
  return mrNone;
}

}  // namespace rqm
