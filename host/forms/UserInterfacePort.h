// The user-interface port: everything that needs a person goes through this interface. The
// shell implements it with Qt, tests with rqm::ScriptedUserInterface (host/services). It is
// declared here, at the lowest layer that needs a person (forms show messages, searches and
// modal dialogs); host/services/UserInterface.h is the header the shell and tests include.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "host/forms/Dialogs.h"
#include "host/forms/Graphics.h"

class TForm;

namespace rqm {

struct SearchColumn {
  QString fieldName;
  QString title;
};

// The rows offered by a single-row search: the visible fields of a data set, in field order,
// as display texts.
struct SearchRequest {
  QString title;
  QList<SearchColumn> columns;
  QList<QStringList> rows;  // one text per column
  int currentRow = -1;      // the row the data set stood on, or -1
};

// The rows offered by a multi-row pick, with the key of each row and the keys already chosen.
struct ListPickRequest {
  QString title;
  QList<SearchColumn> columns;
  QList<QStringList> rows;
  QString keyField;
  QStringList keys;          // one per row
  QStringList selectedKeys;  // keys of the current list text, preselected
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  virtual void showError(const QString& text) = 0;
  virtual void showInformation(const QString& text) = 0;
  // A message with a choice of buttons; returns the modal result of the button pressed
  // (mrYes for Yes, mrNo for No ...).
  virtual int showMessage(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
  bool askYesNo(const QString& text) {
    return showMessage(text, mtConfirmation, mbYes | mbNo) == mrYes;
  }

  // The picked row (0-based), or nothing when the person closed the search without a pick.
  virtual std::optional<int> pesquisar(const SearchRequest& request) = 0;
  // The keys of the chosen rows, or nothing when the person cancelled.
  virtual std::optional<QStringList> pesquisaLista(const ListPickRequest& request) = 0;

  // The name under which to save an option set of the screen, or nothing on cancel.
  virtual std::optional<QString> nameOptionSet(const QString& screenCode,
                                               const QStringList& existingNames) = 0;
  // The stored option set to load, or nothing on cancel.
  virtual std::optional<QString> chooseOptionSet(const QString& screenCode,
                                                 const QStringList& names) = 0;

  virtual void showForm(TForm& form) = 0;
  // Shows the form modally and returns once it has been closed (TForm::Close).
  virtual void showModal(TForm& form) = 0;
  // The form has been closed (hidden); a modal showing of it ends.
  virtual void closeForm(TForm& form) = 0;

  virtual void showBusy(int kind) = 0;
  virtual void hideBusy() = 0;
  virtual void setCursor(TCursor cursor) = 0;
};

// The port in use. Throws Exception when none is installed.
UserInterface& userInterface();
bool hasUserInterface();
void setUserInterface(UserInterface* port);

// Installs a port for its lifetime and puts back the previous one.
class UserInterfaceScope {
 public:
  explicit UserInterfaceScope(UserInterface& port);
  ~UserInterfaceScope();
  UserInterfaceScope(const UserInterfaceScope&) = delete;
  UserInterfaceScope& operator=(const UserInterfaceScope&) = delete;

 private:
  UserInterface* previous_;
};

// Shows `text` as an error and ends the running operation silently (throws EAbort).
[[noreturn]] void showErrorAndAbort(const QString& text);

}  // namespace rqm
