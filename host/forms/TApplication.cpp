/*
 * Gives access to the one application object, built on first use, and destroys its forms, newest
 * first when all of them go. formDestroyed clears the main and active pointers so that neither
 * outlives its form.
 */
#include "host/forms/TApplication.h"

#include <algorithm>

TApplication& Application() {
  static TApplication application;
  return application;
}

void TApplication::DestroyForm(TForm* form) {
  auto it = std::find_if(forms_.begin(), forms_.end(),
                         [form](const auto& owned) { return owned.get() == form; });
  if (it == forms_.end()) return;
  // The form leaves the list before its destructor runs at the end of the function, so calls made
  // back during destruction no longer find it there.
  std::unique_ptr<TForm> doomed = std::move(*it);
  forms_.erase(it);
}

void TApplication::DestroyAllForms() {
  while (!forms_.empty()) {
    std::unique_ptr<TForm> doomed = std::move(forms_.back());
    forms_.pop_back();
  }
}

void TApplication::formDestroyed(TForm* form) {
  if (activeForm_ == form) activeForm_ = nullptr;
  if (mainForm_ == form) mainForm_ = nullptr;
}
