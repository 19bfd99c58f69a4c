/*
 * Keeps the listeners that follow a component and calls them in the order they were added.
 */
#include "host/forms/TComponent.h"

#include <algorithm>

TComponent::TComponent(TForm& owner, QString name) : form_(owner), name_(std::move(name)) {}

TComponent::~TComponent() = default;

int TComponent::AddChangeListener(ChangeListener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void TComponent::RemoveChangeListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void TComponent::Changed() {
  // Iterating over a copy lets a listener add or remove listeners during the round; one removed
  // meanwhile is still called in this round.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners)
    listener(*this);
}
