// An image, named by the resource the view draws for it.
#pragma once

#include "host/forms/TControl.h"

class TImage : public TControl {
 public:
  using TControl::TControl;
  QString Picture() const { return picture_; }
  void SetPicture(const QString& name);
  bool Transparent = false;

 private:
  QString picture_;
};
