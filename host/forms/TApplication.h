// The application: owns the forms created for it and knows the main and the active form.
#pragma once

#include <memory>
#include <vector>

#include "host/forms/TForm.h"

class TApplication {
 public:
  // Builds a form owned by the application and runs its creation handler. A failing creation
  // propagates and leaves no form behind.
  template <class F, class... A>
  F* CreateForm(A&&... args) {
    auto form = rqm::createForm<F>(std::forward<A>(args)...);
    F* raw = form.get();
    forms_.push_back(std::move(form));
    return raw;
  }
  // Destroys a form the application owns.
  void DestroyForm(TForm* form);
  void DestroyAllForms();

  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* form) { mainForm_ = form; }
  TForm* ActiveForm() const { return activeForm_; }

  // Used by TForm.
  void setActiveForm(TForm* form) { activeForm_ = form; }
  void formDestroyed(TForm* form);

 private:
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  TForm* activeForm_ = nullptr;
};

TApplication& Application();
