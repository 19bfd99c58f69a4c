#include "host/services/Showavi.h"

#include "host/services/UserInterface.h"

namespace Showavi {
namespace {
bool shown = false;
}

void ActiveShowAvi(TForm*, int kind) {
  if (shown) return;
  rqm::userInterface().showBusy(kind);
  shown = true;
}

void DeactiveShowAvi() {
  if (!shown) return;
  shown = false;
  if (rqm::hasUserInterface()) rqm::userInterface().hideBusy();
}

bool Ativa() {
  return shown;
}
}  // namespace Showavi

namespace rqm {
// An animation that was already showing belongs to an outer caller: it stays up.
BusyAnimation::BusyAnimation(TForm* mainForm, int kind) : shown_(!Showavi::Ativa()) {
  if (shown_) Showavi::ActiveShowAvi(mainForm, kind);
}

BusyAnimation::~BusyAnimation() {
  hide();
}

void BusyAnimation::hide() {
  if (!shown_) return;
  shown_ = false;
  Showavi::DeactiveShowAvi();
}
}  // namespace rqm
