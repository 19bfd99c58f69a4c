// The user-interface port on the desktop: message boxes, the search dialogs, the names of
// saved options, forms shown in the frame or modally, the busy animation and the cursor.
#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "host/services/UserInterface.h"
#include "shell/BusyIndicator.h"

class QDialog;

namespace rqm::shell {

class FormView;

// Where forms shown without modality live: the multi-document frame.
class FormHost {
 public:
  virtual ~FormHost() = default;
  virtual void showForm(TForm& form) = 0;
  virtual void hideForm(TForm& form) = 0;
};

class QtUserInterface : public UserInterface {
 public:
  QtUserInterface();
  ~QtUserInterface() override;

  // The frame for non-modal forms; without one each form gets a window of its own.
  void setFormHost(FormHost* host) { host_ = host; }
  // The window dialogs belong to and the busy animation covers.
  void setMainWindow(QWidget* window) { mainWindow_ = window; }

  // Called once each dialog (message box, search, name prompt, modal form) is up and waiting
  // for a person; tests and the screenshot mode drive it from here.
  std::function<void(QDialog& dialog)> onDialogShown;

  // The view of a form shown in a window of its own or modally, while it is shown.
  FormView* viewOf(const TForm& form) const;
  BusyIndicator* busyIndicator() const { return busy_; }

  void showError(const QString& text) override;
  void showInformation(const QString& text) override;
  int showMessage(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  std::optional<int> pesquisar(const SearchRequest& request) override;
  std::optional<QStringList> pesquisaLista(const ListPickRequest& request) override;
  std::optional<QString> nameOptionSet(const QString& screenCode,
                                       const QStringList& existingNames) override;
  std::optional<QString> chooseOptionSet(const QString& screenCode,
                                         const QStringList& names) override;
  void showForm(TForm& form) override;
  void showModal(TForm& form) override;
  void closeForm(TForm& form) override;
  void showBusy(int kind) override;
  void hideBusy() override;
  void setCursor(TCursor cursor) override;

 private:
  QWidget* dialogParent() const;
  int runDialog(QDialog& dialog);
  void restoreFocus(const QPointer<QWidget>& before);

  FormHost* host_ = nullptr;
  QPointer<QWidget> mainWindow_;
  QHash<const TForm*, QPointer<QWidget>> windows_;  // forms in windows of their own
  QHash<const TForm*, QPointer<QDialog>> modals_;
  QPointer<BusyIndicator> busy_;
  bool hourGlass_ = false;
};

// The message box title of the application.
QString applicationTitle();

}  // namespace rqm::shell
