// The user-interface port in a browser: messages, questions, searches and option-set names are
// modal dialogs in the page; forms are shown in the page, modal ones over the rest.
#pragma once

#include "host/services/UserInterface.h"

namespace rqm::web {

class PageSession;

class WebUserInterface : public UserInterface {
 public:
  explicit WebUserInterface(PageSession& session) : session_(session) {}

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
  PageSession& session_;
};

}  // namespace rqm::web
