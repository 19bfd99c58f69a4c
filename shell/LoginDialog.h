// The log-in of the demo: the operator is chosen from the registered ones and signs in with his
// password, which the dialog checks before it closes.
#pragma once

#include <QDialog>
#include <functional>

#include "shell/DemoSession.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace rqm::shell {

class LoginDialog : public QDialog {
 public:
  // Checks an operator's password: empty when it signs him in, else why not.
  using PasswordCheck =
      std::function<QString(const QString& operatorCode, const QString& password)>;

  // `given`: the operator the settings named, the only one offered; empty: every registered one.
  LoginDialog(const QList<OperatorEntry>& operators, const QString& given, PasswordCheck check,
              QWidget* parent = nullptr);
  // The chosen operator and his password, after accept.
  OperatorEntry chosen() const;
  QString password() const;

  void accept() override;

 private:
  QList<OperatorEntry> operators_;
  PasswordCheck check_;
  QListWidget* list_;
  QLineEdit* password_;
  QLabel* refusal_;
};

// Signs `operatorCode` in to the application server at `host`:`port` with `password` and
// signs him out again: empty when the server lets him in, else the server's reason.
QString signInCheck(const QString& host, int port, const QString& operatorCode,
                    const QString& password);

}  // namespace rqm::shell
