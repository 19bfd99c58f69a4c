/*
 * Shows the model's messages, searches, prompts and forms as Qt windows and brings the person's
 * answer back. Dialogs pass through runDialog, which blocks in exec and fires the onDialogShown
 * hook. Closing a form takes two steps: the window only asks the form to close, and stays up until
 * closeForm ends the dialog or hides the window. modals_ and windows_ map forms to their windows
 * for closeForm and viewOf; with a form host set, non-modal forms go to it instead.
 */
#include "shell/QtUserInterface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "host/forms/TForm.h"
#include "shell/BusyIndicator.h"
#include "shell/FormView.h"
#include "shell/SearchDialog.h"

namespace rqm::shell {

QString applicationTitle() {
  const QString name = QGuiApplication::applicationDisplayName();
  return name.isEmpty() ? QStringLiteral("rqm-host") : name;
}

namespace {

// A form shown modally: closing the dialog asks the form to close, as its own close does.
class ModalFormDialog : public QDialog {
 public:
  ModalFormDialog(TForm& form, QWidget* parent) : QDialog(parent), form_(form) {
    setObjectName(form.Name());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new FormView(form, this);
    layout->addWidget(view_);
    setWindowTitle(form.Caption());
    connect(view_, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
  }
  FormView* view() const { return view_; }
  // Escape and the window's close button both arrive here. The base reject is not called, so the
  // dialog stays up if the form refuses; closeForm ends it through done, which does not pass here.
  void reject() override {
    form_.Dispatch([this] { form_.Close(); });
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    // The focus starts where the form put it, not on the dialog's first tab stop.
    view_->applyModelFocus();
  }
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    reject();
  }

 private:
  TForm& form_;
  FormView* view_;
};

// A form shown without modality and without a frame: a window of its own.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form) : form_(form) {
    setObjectName(form.Name());
    // The window outlives a close, since showForm reuses the one kept in windows_ for the form.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new FormView(form, this);
    layout->addWidget(view_);
    setWindowTitle(form.Caption());
    connect(view_, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
  }
  FormView* view() const { return view_; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    form_.Dispatch([this] { form_.Close(); });
  }

 private:
  TForm& form_;
  FormView* view_;
};

QMessageBox::StandardButton standardButtonOf(TMsgDlgBtn button) {
  switch (button) {
    case mbYes:
      return QMessageBox::Yes;
    case mbNo:
      return QMessageBox::No;
    case mbOK:
      return QMessageBox::Ok;
    case mbCancel:
      return QMessageBox::Cancel;
    case mbAbort:
      return QMessageBox::Abort;
    case mbRetry:
      return QMessageBox::Retry;
    case mbIgnore:
      return QMessageBox::Ignore;
    case mbAll:
      return QMessageBox::YesToAll;
  }
  return QMessageBox::NoButton;
}

QMessageBox::Icon iconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return QMessageBox::Warning;
    case mtError:
      return QMessageBox::Critical;
    case mtInformation:
      return QMessageBox::Information;
    case mtConfirmation:
      return QMessageBox::Question;
    case mtCustom:
      break;
  }
  return QMessageBox::NoIcon;
}

// The order matters: showMessage adds buttons in this order and makes the first one the default.
constexpr TMsgDlgBtn kAllButtons[] = {mbYes,   mbNo,    mbOK,     mbCancel,
                                      mbAbort, mbRetry, mbIgnore, mbAll};

}  // namespace

QtUserInterface::QtUserInterface() = default;

QtUserInterface::~QtUserInterface() {
  // The override cursor belongs to the whole application and would outlast this object.
  if (hourGlass_) QApplication::restoreOverrideCursor();
  // The windows of their own go with the port, before the forms they show.
  for (const QPointer<QWidget>& window : windows_)
    delete window;
}

QWidget* QtUserInterface::dialogParent() const {
  // A dialog opened from a modal one must belong to it, or it could be stacked behind it.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (mainWindow_) return mainWindow_;
  return QApplication::activeWindow();
}

int QtUserInterface::runDialog(QDialog& dialog) {
  QPointer<QDialog> guard(&dialog);
  // A zero timer fires only once exec has started its event loop, so the hook finds the dialog
  // waiting. With the dialog as context, it is dropped if the dialog goes first.
  QTimer::singleShot(0, &dialog, [this, guard] {
    // A copy: the hook may replace itself while it runs.
    const std::function<void(QDialog&)> hook = onDialogShown;
    if (guard && hook) hook(*guard);
  });
  return dialog.exec();
}

void QtUserInterface::showError(const QString& text) {
  showMessage(text, mtError, mbOK);
}

void QtUserInterface::showInformation(const QString& text) {
  showMessage(text, mtInformation, mbOK);
}

int QtUserInterface::showMessage(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  QMessageBox box(iconOf(type), applicationTitle(), text, QMessageBox::NoButton, dialogParent());
  box.setObjectName(QStringLiteral("message"));
  QHash<QAbstractButton*, int> results;
  QAbstractButton* escape = nullptr;
  QPushButton* first = nullptr;
  for (TMsgDlgBtn b : kAllButtons) {
    if (!buttons.testFlag(b)) continue;
    QPushButton* button = box.addButton(standardButtonOf(b));
    if (!first) first = button;
    if (b == mbYes) button->setText(QStringLiteral("&Sim"));
    if (b == mbNo) button->setText(QStringLiteral("&Não"));
    if (b == mbCancel) button->setText(QStringLiteral("Cancelar"));
    results.insert(button, rqm::modalResultOf(b));
    // No and Cancel replace an earlier choice while OK only fills a gap: Yes, No and Cancel give
    // Cancel, Yes and No give No, and OK alone gives OK.
    if (b == mbNo || b == mbCancel || (b == mbOK && !escape)) escape = button;
  }
  // With no buttons asked for, an OK is added so that the box can be answered.
  if (results.isEmpty()) results.insert(box.addButton(QMessageBox::Ok), mrOk);
  if (escape) box.setEscapeButton(escape);
  // Enter answers with the first button (Sim, OK).
  if (first) box.setDefaultButton(first);
  // Taken before the box opens, since the box takes the focus itself.
  const QPointer<QWidget> focusBefore = QApplication::focusWidget();
  runDialog(box);
  restoreFocus(focusBefore);
  QAbstractButton* clicked = box.clickedButton();
  if (clicked && results.contains(clicked)) return results.value(clicked);
  // Closed without a known button: the mildest answer on offer, Cancel before No before OK.
  return buttons.testFlag(mbCancel) ? mrCancel : buttons.testFlag(mbNo) ? mrNo : mrOk;
}

void QtUserInterface::restoreFocus(const QPointer<QWidget>& before) {
  // Back where the person was, or where the model put the focus meanwhile (the field that
  // failed, when the message was a refusal).
  for (QWidget* w = before; w; w = w->parentWidget())
    if (auto* view = dynamic_cast<FormView*>(w)) {
      // The form's own focus wins over the earlier widget if it has a widget in this view; an
      // invisible earlier widget is left alone.
      if (view->form().FocusedControl() && view->widgetOf(view->form().FocusedControl()))
        view->applyModelFocus();
      else if (before->isVisible())
        before->setFocus(Qt::OtherFocusReason);
      return;
    }
  if (before && before->isVisible()) before->setFocus(Qt::OtherFocusReason);
}

std::optional<int> QtUserInterface::pesquisar(const SearchRequest& request) {
  SearchDialog dialog(request, dialogParent());
  const QPointer<QWidget> focusBefore = QApplication::focusWidget();
  const int result = runDialog(dialog);
  restoreFocus(focusBefore);
  if (result != QDialog::Accepted) return std::nullopt;
  return dialog.pickedRow();
}

std::optional<QStringList> QtUserInterface::pesquisaLista(const ListPickRequest& request) {
  SearchDialog dialog(request, dialogParent());
  const QPointer<QWidget> focusBefore = QApplication::focusWidget();
  const int result = runDialog(dialog);
  restoreFocus(focusBefore);
  if (result != QDialog::Accepted) return std::nullopt;
  return dialog.markedKeys();
}

std::optional<QString> QtUserInterface::nameOptionSet(const QString& screenCode,
                                                      const QStringList& existingNames) {
  QInputDialog dialog(dialogParent());
  dialog.setObjectName(QStringLiteral("nameOptionSet"));
  dialog.setWindowTitle(QStringLiteral("Salvar opções - %1").arg(screenCode));
  dialog.setLabelText(QStringLiteral("Nome das opções (um nome existente é substituído):"));
  dialog.setComboBoxEditable(true);
  dialog.setComboBoxItems(existingNames);
  // Set after the items, or the first existing name would stand in the box and a quick Enter could
  // replace that set.
  dialog.setTextValue(QString());
  dialog.setOkButtonText(QStringLiteral("Salvar"));
  dialog.setCancelButtonText(QStringLiteral("Cancelar"));
  if (runDialog(dialog) != QDialog::Accepted) return std::nullopt;
  // Blanks around the name are dropped, so " Mensal " becomes "Mensal"; a name of blanks alone
  // counts as cancelled.
  const QString name = dialog.textValue().trimmed();
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> QtUserInterface::chooseOptionSet(const QString& screenCode,
                                                        const QStringList& names) {
  QInputDialog dialog(dialogParent());
  dialog.setObjectName(QStringLiteral("chooseOptionSet"));
  dialog.setWindowTitle(QStringLiteral("Carregar opções - %1").arg(screenCode));
  dialog.setLabelText(QStringLiteral("Opções salvas:"));
  dialog.setComboBoxEditable(false);
  dialog.setComboBoxItems(names);
  dialog.setOkButtonText(QStringLiteral("Carregar"));
  dialog.setCancelButtonText(QStringLiteral("Cancelar"));
  if (runDialog(dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

FormView* QtUserInterface::viewOf(const TForm& form) const {
  // The casts hold because modals_ is filled only by showModal and windows_ only by showForm, each
  // with its own class. A form that is in neither gives a null pointer.
  if (QDialog* dialog = modals_.value(&form)) return static_cast<ModalFormDialog*>(dialog)->view();
  if (QWidget* window = windows_.value(&form)) return static_cast<FormWindow*>(window)->view();
  return nullptr;
}

void QtUserInterface::showForm(TForm& form) {
  if (host_) {
    host_->showForm(form);
    return;
  }
  // The reference creates an empty entry for a new form; the QPointer is also empty if the window
  // was destroyed meanwhile, and both cases build a new one.
  QPointer<QWidget>& window = windows_[&form];
  if (!window) window = new FormWindow(form);
  window->show();
  window->raise();
  window->activateWindow();
  static_cast<FormWindow*>(window.data())->view()->applyModelFocus();
}

void QtUserInterface::showModal(TForm& form) {
  if (!form.Visible()) return;  // closed while it was being shown
  ModalFormDialog dialog(form, dialogParent());
  // Entered before the dialog runs, since closeForm needs it to end exec while this method is
  // still blocked below.
  modals_.insert(&form, &dialog);
  if (form.Width > 0 && form.Height > 0) dialog.resize(form.Width, form.Height);
  dialog.view()->applyModelFocus();
  runDialog(dialog);
  modals_.remove(&form);
}

void QtUserInterface::closeForm(TForm& form) {
  // The modal dialog is looked up before the host, so a form shown modally never reaches hideForm
  // here.
  if (QDialog* dialog = modals_.value(&form)) {
    dialog->done(form.ModalResult());
    return;
  }
  if (host_) {
    host_->hideForm(form);
    return;
  }
  if (QWidget* window = windows_.value(&form)) window->hide();
}

void QtUserInterface::showBusy(int) {
  // Over the dialog the person is in, else over the frame.
  QWidget* window = QApplication::activeModalWidget();
  if (!window) window = mainWindow_ ? mainWindow_.data() : QApplication::activeWindow();
  if (!window) return;
  // The indicator is a child of the window it covers, so a change of window needs a new one. If a
  // destroyed dialog took it along, busy_ is already null.
  if (!busy_ || busy_->parentWidget() != window) {
    delete busy_;
    busy_ = new BusyIndicator(window);
  }
  busy_->start();
}

void QtUserInterface::hideBusy() {
  if (busy_) busy_->stop();
}

void QtUserInterface::setCursor(TCursor cursor) {
  const bool wanted = cursor == TCursor::crHourGlass;
  // Override cursors stack up in Qt, so only a change may set or restore one: two sets in a row
  // would need two restores.
  if (wanted == hourGlass_) return;
  hourGlass_ = wanted;
  if (wanted)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

}  // namespace rqm::shell
