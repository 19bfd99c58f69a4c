/*
 * Lists the operators, takes a password and closes as accepted only once the check passed to the
 * constructor returns an empty text; a refusal is shown in the dialog, which stays open for
 * another try. chosen and password read the widgets directly. signInCheck can serve as that check
 * once host and port are bound to it.
 */
#include "shell/LoginDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "host/net/TNetConnection.h"

namespace rqm::shell {

LoginDialog::LoginDialog(const QList<OperatorEntry>& operators, const QString& given,
                         PasswordCheck check, QWidget* parent)
    : QDialog(parent), check_(std::move(check)) {
  // operators_ keeps the order of the list's rows, so a row number is also an index into it. A
  // given code that matches no operator leaves the list empty, and accept then does nothing.
  for (const OperatorEntry& op : operators)
    if (given.isEmpty() || op.code == given) operators_.append(op);
  setObjectName(QStringLiteral("login"));
  setWindowTitle(QStringLiteral("Entrar - demonstração"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Operador:"), this));
  list_ = new QListWidget(this);
  for (const OperatorEntry& op : operators_)
    list_->addItem(QStringLiteral("%1 - %2").arg(op.code, op.name));
  list_->setCurrentRow(0);
  layout->addWidget(list_);
  layout->addWidget(new QLabel(QStringLiteral("Senha:"), this));
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("password"));
  password_->setEchoMode(QLineEdit::Password);
  layout->addWidget(password_);
  refusal_ = new QLabel(this);
  refusal_->setObjectName(QStringLiteral("refusal"));
  refusal_->setWordWrap(true);
  refusal_->setStyleSheet(QStringLiteral("color: #b00000"));
  refusal_->hide();
  layout->addWidget(refusal_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* enter = buttons->button(QDialogButtonBox::Ok);
  enter->setText(QStringLiteral("Entrar"));
  // The password starts empty; the textChanged connection below enables the button as soon as
  // there is text.
  enter->setEnabled(false);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Sair"));
  layout->addWidget(buttons);
  // accept is virtual, so this reaches the override with the password check.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(password_, &QLineEdit::textChanged, enter,
          [enter](const QString& text) { enter->setEnabled(!text.isEmpty()); });
  // A double click on an operator moves on to his password.
  connect(list_, &QListWidget::itemDoubleClicked, password_,
          [this] { password_->setFocus(Qt::OtherFocusReason); });
  // With a single operator there is nothing to choose, so typing can start at once.
  if (operators_.size() == 1)
    password_->setFocus();
  else
    list_->setFocus();
}

OperatorEntry LoginDialog::chosen() const {
  // value() returns a default entry when no row is current, instead of reading out of range.
  return operators_.value(list_->currentRow());
}

QString LoginDialog::password() const {
  return password_->text();
}

void LoginDialog::accept() {
  if (password_->text().isEmpty() || list_->currentRow() < 0) return;
  // An empty reason means accepted, which is also the result when no check function was given.
  const QString why = check_ ? check_(chosen().code, password_->text()) : QString();
  if (!why.isEmpty()) {
    refusal_->setText(why);
    refusal_->show();
    // Clearing also disables the button again through textChanged, until a new password is typed.
    password_->clear();
    password_->setFocus();
    return;
  }
  QDialog::accept();
}

QString signInCheck(const QString& host, int port, const QString& operatorCode,
                    const QString& password) {
  TNetConnection connection;
  connection.ServerName = QStringLiteral("Rqm00500.rdmSoliSupri");
  connection.Host = host;
  connection.Port = port;
  connection.Operator = operatorCode;
  connection.Password = password;
  try {
    connection.Open();
  } catch (const Exception& e) {
    return e.Message();
  }
  // The connection served only to try the password, so it is not kept for later work.
  connection.Close();
  return {};
}

}  // namespace rqm::shell
