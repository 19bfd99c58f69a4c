// The base form of maintenance screens: tool bar with the record commands, a list page with its
// grid and a form page, the navigator bar, the menus and the standard message catalogue.
#pragma once

#include "host/forms/CommonDialogs.h"
#include "host/forms/DBCtrls.h"
#include "host/forms/Menus.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TDBGrid.h"
#include "host/forms/TDBNavigator.h"
#include "host/forms/TForm.h"
#include "host/forms/TLabel.h"
#include "host/forms/TMessages.h"
#include "host/forms/TPageControl.h"
#include "host/forms/TPanel.h"

class TfrmPadrao : public TForm {
 public:
  explicit TfrmPadrao(QString name = QStringLiteral("frmPadrao"));

  TLabel* lblCodTela;
  TPanel* panMenu;
  TButtonFlat* sbtIncluir;
  TButtonFlat* sbtAlterar;
  TButtonFlat* sbtExcluir;
  TButtonFlat* sbtConfirmar;
  TButtonFlat* sbtCancelar;
  TButtonFlat* sbtVerificar;
  TButtonFlat* btnEmail;
  TButtonFlat* sbtImprimir;
  TButtonFlat* sbtAjuda;
  TButtonFlat* sbtFechar;
  TPageControl* pgcPadrao;
  TTabSheet* tshFolhaDados;
  TDBGrid* dbgPadrao;
  TTabSheet* tshFormulario;
  TPanel* panNavigator;
  TDBText* dbtNome;
  TDBNavigator* dbnPadrao;
  TMainMenu* mnuMenu;
  TMenuItem* mnuOperacao;
  TMenuItem* mnuFolhaDados;  // shows the list page
  TMenuItem* mnuFormulario;  // shows the form page
  TMenuItem* mnuListagem;
  TMenuItem* mnuConfigImpressora;
  TMenuItem* mnuSeparador;
  TMenuItem* mnuSair;
  TMenuItem* mnuManutencao;
  TMenuItem* mnuIncluir;
  TMenuItem* mnuAlterar;
  TMenuItem* mnuExcluir;
  TMenuItem* mnuConfirmar;
  TMenuItem* mnuCancelar;
  TMenuItem* mnuVerificar;
  TMenuItem* mnuEmail;
  TDataSource* dtsPadrao;
  TPrintDialog* prdImprimir;
  TPrinterSetupDialog* psdConfigurar;
  TPopupMenu* pmnNavegar;
  TMessages* msgPadrao;
  TMessages* msgMensagensPadroes;

  // Handlers bound by name; a screen overrides them and may call the base's.
  // The base's creation sets the commands' enabling and the page menu checks.
  virtual void FormCreate(TObject* Sender);
  virtual void FormClose(TObject* Sender, TCloseAction& Action);
  // With pending changes, asks before the form closes: Sim confirms them and closes only when
  // that succeeded, Não discards them and closes, Cancelar keeps the form open.
  virtual void FormCloseQuery(TObject* Sender, bool& CanClose);
  // Enter or a double click on a row of the list opens it on the form page.
  virtual void dbgPadraoDblClick(TObject* Sender);
  virtual void dbgPadraoKeyPress(TObject* Sender, QChar& Key);
  // Insert a record, edit, or delete the current record (after the Excl question) of the data
  // set behind dtsPadrao; post; cancel (the screen asks Canc itself).
  virtual void sbtIncluirClick(TObject* Sender);
  virtual void sbtAlterarClick(TObject* Sender);
  virtual void sbtExcluirClick(TObject* Sender);
  virtual void sbtConfirmarClick(TObject* Sender);
  virtual void sbtCancelarClick(TObject* Sender);
  // The two further record commands: refresh and e-mail notice. The base does nothing.
  virtual void sbtVerificarClick(TObject* Sender);
  virtual void btnEmailClick(TObject* Sender);
  virtual void sbtAjudaClick(TObject* Sender);
  virtual void sbtFecharClick(TObject* Sender);
  // Checks the page menu entry of the active page.
  virtual void pgcPadraoChange(TObject* Sender);
  // Enables the record commands by the state of dtsPadrao. Bound to dtsPadrao's OnStateChange,
  // which also fires when its data set is set.
  virtual void dtsPadraoStateChange(TDataSource* Sender);

  TClientDataSet* DataSetPadrao() const { return dtsPadrao->DataSet(); }
  // The record sets an operator edits on this form: the one behind dtsPadrao and those behind
  // its editable grids.
  QList<TClientDataSet*> EditedDataSets() const;
  // A record being edited or inserted, or changes not yet sent, in any of them.
  virtual bool HasPendingChanges() const;
  // Cancels the open records and undoes the changes not yet sent; the current record then
  // shows afresh (its after-scroll runs).
  virtual void DiscardChanges();

 protected:
  // The column of lblCodTela on the tool bar; a screen's own buttons go before it.
  static constexpr int kScreenCodeColumn = 20;
  // Sets a command's menu entry, then its tool-bar button to the entry's state.
  static void enableCommand(TMenuItem* entry, TButtonFlat* button, bool enabled);
  // The menu entry does exactly what the button does.
  static void pressesButton(TMenuItem* entry, TButtonFlat* button);
  // After Incluir and Alterar: the focus on the first control of the shown page that may be
  // typed into, unless the screen placed it on one already.
  void focusFirstEntry();
  // Why the record commands are closed, as far as the state of dtsPadrao tells (the commands'
  // disabled hints); shown only while a command is disabled.
  void explainCommands();

 private:
  // A page menu entry is the operator's choice of the page: it brings the page to front and runs
  // pgcPadraoChange, which SetActivePage, a change from code, does not raise.
  void choosePage(TTabSheet* page);
};
