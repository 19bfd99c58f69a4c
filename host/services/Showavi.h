// The busy animation shown around form creation and remote calls.
#pragma once

class TForm;

namespace Showavi {
// Shows the animation of `kind` over the host's main form; showing it again changes nothing.
void ActiveShowAvi(TForm* formPrincipal, int kind);
// Hides it; hiding a hidden animation changes nothing.
void DeactiveShowAvi();
bool Ativa();
}  // namespace Showavi

namespace rqm {
// Shows the busy animation for its lifetime: hidden again on every way out, failures included.
class BusyAnimation {
 public:
  explicit BusyAnimation(TForm* mainForm = nullptr, int kind = 1);
  ~BusyAnimation();
  BusyAnimation(const BusyAnimation&) = delete;
  BusyAnimation& operator=(const BusyAnimation&) = delete;
  void hide();

 private:
  bool shown_ = true;
};
}  // namespace rqm
