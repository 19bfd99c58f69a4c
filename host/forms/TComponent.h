// Named parts of a form: controls, menu items, actions, catalogues.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "host/forms/Events.h"

class TForm;

class TComponent : public TObject {
 public:
  TComponent(TForm& owner, QString name);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  QString Name() const { return name_; }
  TForm& Form() const { return form_; }

  // The view follows the model through these: every change of what a person sees calls them.
  using ChangeListener = std::function<void(TComponent&)>;
  int AddChangeListener(ChangeListener listener);
  void RemoveChangeListener(int id);

 protected:
  void Changed();

 private:
  TForm& form_;
  QString name_;
  std::vector<std::pair<int, ChangeListener>> listeners_;
  int nextListener_ = 1;
};
