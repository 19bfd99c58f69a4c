#include "shell/LoginDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace rqm::shell {

LoginDialog::LoginDialog(const QList<OperatorEntry>& operators, QWidget* parent)
    : QDialog(parent), operators_(operators) {
  setObjectName(QStringLiteral("login"));
  setWindowTitle(QStringLiteral("Entrar - demonstração"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Operador:"), this));
  list_ = new QListWidget(this);
  for (const OperatorEntry& op : operators)
    list_->addItem(QStringLiteral("%1 - %2").arg(op.code, op.name));
  list_->setCurrentRow(0);
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Entrar"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Sair"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  list_->setFocus();
}

OperatorEntry LoginDialog::chosen() const {
  return operators_.value(list_->currentRow());
}

}  // namespace rqm::shell
