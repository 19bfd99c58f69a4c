// The base of filter dialogs: a criteria group, the confirm button, and option sets (the
// criteria saved under a name per operator and screen code, and loaded back).
#pragma once

#include <QStringList>

#include "host/forms/Menus.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TForm.h"
#include "host/forms/TLabel.h"
#include "host/forms/TMessages.h"
#include "host/forms/TPanel.h"

class TfrmFiltroPadrao : public TForm {
 public:
  explicit TfrmFiltroPadrao(QString name = QStringLiteral("frmFiltroPadrao"));

  TLabel* lblCodTela;
  TGroupBox* grbFiltroPadrao;
  TPanel* panMenu;
  TButtonFlat* btfSaveOpc;
  TButtonFlat* btfLoadOpc;
  TPanel* panBotoes;
  TButtonFlat* sbtConfirma;
  TButtonFlat* sbtCancela;
  TMessages* msgPadrao;
  TPopupMenu* ppmOpcoes;
  TMenuItem* ppmSalvarOpcoes;
  TMenuItem* ppmCarregarOpcoes;
  TClientDataSet* cdsCarregaOpcoes;  // the names of the stored sets, while one is chosen
  TPopupMenu* PopupMenu1;

  // The option list: "name=value" lines.
  QStringList Opcoes;
  // The value of `name`; empty when the list has no such line.
  QString Opcao(const QString& name) const;
  void SetOpcao(const QString& name, const QString& value);

  // The screen code shown in lblCodTela; option sets are kept under it.
  QString ScreenCode() const { return lblCodTela->Caption(); }

  virtual void FormCreate(TObject* Sender);
  // Closing hides the dialog and keeps it.
  virtual void FormClose(TObject* Sender, TCloseAction& Action);
  virtual void sbtConfirmaClick(TObject* Sender);
  // Stores the option list (the dialog fills it first) under a name the operator gives; a
  // cancelled naming stores nothing and ends the command.
  virtual void btfSaveOpcClick(TObject* Sender);
  // Fills the option list from a set the operator picks (the dialog reads it after); a
  // cancelled choice, or no stored set, changes nothing and ends the command.
  virtual void btfLoadOpcClick(TObject* Sender);
};
