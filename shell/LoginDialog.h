// The log-in of the demo: the operator is chosen from the registered ones.
#pragma once

#include <QDialog>

#include "shell/DemoSession.h"

class QListWidget;

namespace rqm::shell {

class LoginDialog : public QDialog {
 public:
  LoginDialog(const QList<OperatorEntry>& operators, QWidget* parent = nullptr);
  // The chosen operator, after accept.
  OperatorEntry chosen() const;

 private:
  QList<OperatorEntry> operators_;
  QListWidget* list_;
};

}  // namespace rqm::shell
