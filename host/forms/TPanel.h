// Containers: panels and group boxes.
#pragma once

#include "host/forms/TControl.h"

class TPanel : public TWinControl {
 public:
  TPanel(TForm& owner, QString name);
};

class TGroupBox : public TWinControl {
 public:
  TGroupBox(TForm& owner, QString name);
};
