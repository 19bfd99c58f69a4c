// The supply-request maintenance screen: its records, controls and handlers. The layout is
// declared in SoliSupriLayout.cpp, the records in SoliSupriRecords.cpp; each concern's handlers
// live in a file of their own (lifecycle, access, operations, validation, searches, refresh,
// items, item rules, presentation).
#pragma once

#include "filter/Cli_Rqm00501.h"
#include "host/forms/DBCtrls.h"
#include "host/forms/TAction.h"
#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TImage.h"
#include "host/forms/TfrmPadrao.h"
#include "screen/SoliSupriQueries.h"
#include "screen/SoliSupriServer.h"

class TfrmSoliSupri : public TfrmPadrao, public TSoliSupriQueries {
 public:
  TfrmSoliSupri();

  // Records (SoliSupriRecords.cpp).
  TClientDataSet* cdsSoliSupri;
  TClientDataSet* cdsItens;
  TClientDataSet* cdsItensJCad;  // working copy of the lines, searched for duplicates
  TClientDataSet* qryProposta;
  TDataSource* dtsItens;
  TDataSource* dtsProposta;

  TField* cdsSoliSupriCDFILISOLI;
  TField* cdsSoliSupriNMFILISOLI;
  TField* cdsSoliSupriNRSOLISUPRI;
  TField* cdsSoliSupriCDFILAPROVSOLI;
  TField* cdsSoliSupriNMFILAPROVSOLI;
  TField* cdsSoliSupriIDSITUSOLISUP;
  TField* cdsSoliSupriCDCENTCUST;
  TField* cdsSoliSupriNMCENTCUST;
  TField* cdsSoliSupriIDACERTOSOLISUP;
  TField* cdsSoliSupriCDTIPOSUPRI;
  TField* cdsSoliSupriSOLICITANTE;
  TField* cdsSoliSupriNMTIPOSUPRI;
  TField* cdsSoliSupriCDOPERSOLI;
  TField* cdsSoliSupriNMOPERSOLI;
  TField* cdsSoliSupriDTSOLISUPRI;
  TField* cdsSoliSupriCDFORNBENEF;
  TField* cdsSoliSupriNMFANTFORN;
  TField* cdsSoliSupriDTINIUTILIZASUP;
  TField* cdsSoliSupriDTFINUTILIZASUP;
  TField* cdsSoliSupriIDFATURASOLISUP;
  TField* cdsSoliSupriCDCLIENTE;
  TField* cdsSoliSupriNMFANTCLIE;
  TField* cdsSoliSupriNRVERPROPFAS;
  TField* cdsSoliSupriCDTIPOSERV;
  TField* cdsSoliSupriNRSERVPROP;
  TField* cdsSoliSupriVRAPROVADOSUP;
  TField* cdsSoliSupriBENEFICIARIO;
  TField* cdsSoliSupriDSOBSSOLISUP;
  TField* cdsSoliSupriNRPROPOSFAS;
  TField* cdsSoliSupriNMRAZSOCFORN;
  TField* cdsSoliSupriNRINSJURFORN;
  TField* cdsSoliSupriNMRAZSOCCLIE;
  TField* cdsSoliSupriNRINSJURCLIE;
  TField* cdsSoliSupriIDTPIJURFORN;
  TField* cdsSoliSupriIDREEMBSOLISUPR;
  TField* cdsSoliSupriIDTPRECSOLISUPR;
  TField* cdsSoliSupriDTCONCPRESTCONT;
  TField* cdsSoliSupriDTLIBESOLISUPRI;
  TField* cdsSoliSupriINFOSOLISUPRI;

  TField* cdsItensSGUNIDADE;
  TField* cdsItensCDFILISOLI;
  TField* cdsItensNRSOLISUPRI;
  TField* cdsItensCDPRODSOLISUP;
  TField* cdsItensCDARVPROD;
  TField* cdsItensNMPRODUTO;
  TField* cdsItensQTPRODSOLISUP;
  TField* cdsItensNMFORNSOLISUP;
  TField* cdsItensVRLIMITESOLISUP;
  TField* cdsItensVRITEMSOLISUP;
  TField* cdsItensVRTOTAL;

  TField* qryPropostaNMTIPOSERV;

  // Tool bar, menus and pages (SoliSupriLayout.cpp).
  TButtonFlat* sbtFiltro;
  TImage* imgAmarelo;
  TImage* imgVerde;
  TImage* imgCinza;
  TImage* imgAzul;
  TMenuItem* mnuDadosAdic;
  TMenuItem* mnuFiltro;
  TMenuItem* N1;
  TTabSheet* tshDadosAdic;
  TAction* ActionDeleta;

  // Form page: header.
  TPanel* panCabecalho;
  TLabel* Label1;
  TDBEdit* dbeCdFiliSolicitada;
  TBtnPesquisa* BtnPesqFilSolicitada;
  TDBEdit* dbeNmFiliSolicitada;
  TLabel* lblFiliSolicitante;
  TDBEdit* dbeCdFiliSolicitante;
  TBtnPesquisa* BtnPesqFiliSolicitante;
  TDBEdit* dbeNmFiliSolicitante;
  TLabel* Label3;
  TDBEdit* dbeCdCtrCusto;
  TBtnPesquisa* BtnPesqCtroCusto;
  TDBEdit* dbeNmCtrCusto;
  TLabel* lblTipo;
  TDBEdit* dbeCdTipoSup;
  TBtnPesquisa* BtnPesqTipoSup;
  TDBEdit* dbeNmTipoSup;
  TLabel* lblSolicitacao;
  TDBEdit* dbeNmSol;
  TLabel* lblSituacao;
  TDBEdit* dbeNmSituacao;
  TLabel* lblAcerto;
  TDBComboBox* dbcAcerto;
  TLabel* lblData;
  TDBDateEditPlus* depOper;
  TGroupBox* grbSolicitante;
  TLabel* lblOperador;
  TDBEdit* dbeCdOper;
  TDBEdit* dbeNmOper;
  TGroupBox* grbBeneficiario;
  TLabel* lblFornBenef;
  TDBEdit* dbeCdFornecedBene;
  TBtnPesquisa* BtnPesqFornecedBene;
  TDBEdit* dbeNmFornecedBene;
  TGroupBox* grbPeriodUti;
  TLabel* Label12;
  TDBDateEditPlus* depDeUti;
  TLabel* Label13;
  TDBDateEditPlus* depAteUti;

  // Form page: items and bottom strip.
  TPanel* panGrid;
  TDBGrid* dbgItensSol;
  TPanel* panRodape;
  TPanel* panObservacao;
  TLabel* Label16;
  TLabel* lblValorTotal;
  TDBEdit* dbeVrTotal;
  TDBMemo* mmoObservacao;

  // Additional-data page.
  TPanel* panDadosAdic;
  TLabel* Label19;
  TDBEdit* dbeCdCliente;
  TBtnPesquisa* BtnPesqCliente;
  TDBEdit* dbeNmCliente;
  TLabel* Label20;
  TDBEdit* dbeCdProposta;
  TBtnPesquisa* BtnPesqProposta;
  TEdit* dbeNmProposta;
  TDBRadioGroup* dbrReceber;

  // The connection netSoliSupri and the remote methods of the application server.
  TSoliSupriServer Remote;

  // The item panel has the focus: the record commands work on the item lines.
  bool boFocoGrid = false;

  // Lifecycle (SoliSupriLifecycle.cpp).
  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender);
  void sbtFiltroClick(TObject* Sender);
  void mnuFiltroClick(TObject* Sender);
  void cdsSoliSupriAfterScroll(TClientDataSet& DataSet);
  void pgcPadraoChange(TObject* Sender) override;
  void mnuDadosAdicClick(TObject* Sender);
  void panGridEnter(TObject* Sender);
  void panGridExit(TObject* Sender);

  // Access rules and enabling (SoliSupriAccess.cpp).
  void Vd_Status();
  void Vd_Acesso();
  void HabilitaBotao();
  void HabilitaCamposEdicao(bool editable);
  void dtsPadraoStateChange(TDataSource* Sender) override;
  void dtsItensStateChange(TDataSource* Sender);
  void cdsItensAfterScroll(TClientDataSet& DataSet);

  // Record operations and saving (SoliSupriOperations.cpp).
  void sbtIncluirClick(TObject* Sender) override;
  void sbtAlterarClick(TObject* Sender) override;
  void sbtExcluirClick(TObject* Sender) override;
  void sbtCancelarClick(TObject* Sender) override;
  void sbtConfirmarClick(TObject* Sender) override;
  void ActionDeletaExecute(TObject* Sender);
  void dbeVrTotalKeyPress(TObject* Sender, QChar& Key);
  void cdsSoliSupriBeforeInsert(TClientDataSet& DataSet);
  void cdsSoliSupriNewRecord(TClientDataSet& DataSet);
  void cdsSoliSupriAfterInsert(TClientDataSet& DataSet);
  void cdsSoliSupriBeforeEdit(TClientDataSet& DataSet);
  void cdsSoliSupriBeforePost(TClientDataSet& DataSet);
  void cdsSoliSupriAfterDelete(TClientDataSet& DataSet);
  void preenche_fili_padrao();

  // Header checks and their edit handlers (SoliSupriValidation.cpp).
  void Vd_FiliSolicitada(bool required);
  void Vd_FiliSolicitante(bool required);
  void Vd_CentCusto();
  void Vd_TipoSupri(bool required);
  void Vd_Fornecedor(bool required);
  void Vd_Cliente();
  void Vd_Proposta();
  void dbeCdFiliSolicitadaChange(TObject* Sender);
  void dbeCdFiliSolicitadaExit(TObject* Sender);
  void dbeCdFiliSolicitadaKeyPress(TObject* Sender, QChar& Key);
  void dbeCdFiliSolicitanteChange(TObject* Sender);
  void dbeCdFiliSolicitanteExit(TObject* Sender);
  void dbeCdFiliSolicitanteKeyPress(TObject* Sender, QChar& Key);
  void dbeCdCtrCustoChange(TObject* Sender);
  void dbeCdCtrCustoExit(TObject* Sender);
  void dbeCdCtrCustoKeyPress(TObject* Sender, QChar& Key);
  void dbeCdTipoSupChange(TObject* Sender);
  void dbeCdTipoSupExit(TObject* Sender);
  void dbeCdTipoSupKeyPress(TObject* Sender, QChar& Key);
  void dbeCdFornecedBeneChange(TObject* Sender);
  void dbeCdFornecedBeneExit(TObject* Sender);
  void dbeCdFornecedBeneKeyPress(TObject* Sender, QChar& Key);
  void dbeCdClienteChange(TObject* Sender);
  void dbeCdClienteExit(TObject* Sender);
  void dbeCdPropostaChange(TObject* Sender);
  void dbeCdPropostaExit(TObject* Sender);
  void depDeUtiExit(TObject* Sender);
  void depAteUtiExit(TObject* Sender);

  // Header searches (SoliSupriSearches.cpp).
  void BtnPesqFilSolicitadaBeforePesq(TObject* Sender, bool& Continue);
  void BtnPesqFilSolicitadaAfterPesq(TObject* Sender);
  void BtnPesqFiliSolicitanteBeforePesq(TObject* Sender, bool& Continue);
  void BtnPesqFiliSolicitanteAfterPesq(TObject* Sender);
  void BtnPesqCtroCustoBeforePesq(TObject* Sender, bool& Continue);
  void BtnPesqCtroCustoAfterPesq(TObject* Sender);
  void BtnPesqTipoSupBeforePesq(TObject* Sender, bool& Continue);
  void BtnPesqTipoSupAfterPesq(TObject* Sender);
  void BtnPesqFornecedBeneBeforePesq(TObject* Sender, bool& Continue);
  void BtnPesqFornecedBeneAfterPesq(TObject* Sender);
  void BtnPesqClienteBeforePesq(TObject* Sender, bool& Continue);
  void BtnPesqClienteAfterPesq(TObject* Sender);
  void BtnPesqPropostaBeforePesq(TObject* Sender, bool& Continue);
  void BtnPesqPropostaAfterPesq(TObject* Sender);

  // List refresh and e-mail notice (SoliSupriRefresh.cpp).
  void sbtVerificarClick(TObject* Sender) override;
  // GetFiltroSoliSupri with the criteria: its answer becomes the whole list. The filter dialog's
  // confirm fetches through it.
  void buscaSolicitacoes(TCriteriosFiltro& criterios);
  void btnEmailClick(TObject* Sender) override;

  // Item entry (SoliSupriItems.cpp).
  void dbgItensSolColEnter(TObject* Sender);
  void dbgItensSolColExit(TObject* Sender);
  void dbgItensSolEditButtonClick(TObject* Sender);
  void dbgItensSolExit(TObject* Sender);
  void cdsItensBeforeInsert(TClientDataSet& DataSet);
  void cdsItensBeforeEdit(TClientDataSet& DataSet);
  void Vd_Produto(bool required);
  // The default lines of the supply type shown in dbeCdTipoSup, for a request that has no lines
  // yet; the type field's exit runs it once the type has passed its check.
  void InsereItensPadrao();

  // Item rules and totals (SoliSupriItemRules.cpp).
  void cdsItensBeforePost(TClientDataSet& DataSet);
  void cdsItensBeforeDelete(TClientDataSet& DataSet);
  void cdsItensAfterDelete(TClientDataSet& DataSet);
  void cdsItensQTPRODSOLISUPChange(TField& Sender);
  void cdsItensVRITEMSOLISUPChange(TField& Sender);

  // Presentation (SoliSupriPresentation.cpp).
  void dbgPadraoDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumn& Column,
                               TGridDrawState State);
  void dbgItensSolDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumn& Column,
                                 TGridDrawState State);
  void cdsSoliSupriVRAPROVADOSUPGetText(TField& Sender, QString& Text, bool DisplayText);
  void cdsItensVRLIMITESOLISUPGetText(TField& Sender, QString& Text, bool DisplayText);
  void cdsItensVRITEMSOLISUPGetText(TField& Sender, QString& Text, bool DisplayText);
  void cdsItensVRTOTALGetText(TField& Sender, QString& Text, bool DisplayText);
  // An amount typed with the separators it is shown with reads back as the same number.
  void MoneySetText(TField& Sender, const QString& Text);
  void cdsSoliSupriNRINSJURFORNGetText(TField& Sender, QString& Text, bool DisplayText);
  void qryFornecedorNRINSJURFORNGetText(TField& Sender, QString& Text, bool DisplayText);
  void qryClienteNRINSJURCLIEGetText(TField& Sender, QString& Text, bool DisplayText);
  // A registration number typed or shown through its mask is stored without the mask's
  // literals, as the lookups compare it.
  void cdsSoliSupriNRINSJURFORNSetText(TField& Sender, const QString& Text);

  // Text handlers of coded and display fields (SoliSupriRecords.cpp).
  void cdsSoliSupriIDSITUSOLISUPGetText(TField& Sender, QString& Text, bool DisplayText);
  void cdsSoliSupriIDSITUSOLISUPSetText(TField& Sender, const QString& Text);
  void SimNaoGetText(TField& Sender, QString& Text, bool DisplayText);
  void SimNaoSetText(TField& Sender, const QString& Text);
  void cdsSoliSupriSOLICITANTEGetText(TField& Sender, QString& Text, bool DisplayText);
  void cdsSoliSupriBENEFICIARIOGetText(TField& Sender, QString& Text, bool DisplayText);

  // The text of a catalogue key of msgPadrao.
  QString Msg(const QString& key) const;
  // Shows the text of a key of msgPadrao as an error and ends the running operation.
  [[noreturn]] void Refuse(const QString& key) const;

 private:
  void declareRecords();
  void declareCatalogue();
  void declareLayout();
  void bindHandlers();

  // Lifecycle (SoliSupriLifecycle.cpp): the first activation's filter dialog, fetching into the
  // list; the activation itself then shows the list page.
  void abreFiltro();

  // Why a closed command is closed, as the access rules see it (SoliSupriAccess.cpp); the
  // commands' disabled hints. Runs after every enabling of the commands.
  void explainClosedCommands();

  // Record operations (SoliSupriOperations.cpp).
  // The period of use at saving: both dates or none, the first not after the last.
  void checkPeriodOfUse();

  // Header checks (SoliSupriValidation.cpp).
  bool requestEditing() const;    // the request is in Edit or Insert
  bool requestInserting() const;  // the request is in Insert
  // Runs a check's steps; on any failure brings the reference's page to front and the focus to
  // its code edit, then lets the failure go on.
  void recovering(TTabSheet* page, TControl* codeEdit, const std::function<void()>& steps);
  // Writes the code in the form the reference tables store, Ajusta at `width`.
  static void normalize(TField* code, int width);
  void checkBranch(TDBEdit* edit, TField* code, TField* name, bool required,
                   const char* missingKey);
  void clearClient();
  void clearWhileEditing(TField* name);
  static void codeKeyFilter(QChar& Key);
  // Closes the lookup, sets its text parameters by name and opens it.
  using LookupParams = std::initializer_list<std::pair<const char*, QString>>;
  static void openLookup(TADOIBQuery& query, LookupParams params);
  // A column of the lookup's current row.
  static QString lookupText(const TADOIBQuery& query, const char* column);

  // Header searches (SoliSupriSearches.cpp).
  void searchAllowed();  // Vd_Status, then Vd_Acesso
  void editForPick();

  // Item entry and rules (SoliSupriItems.cpp, SoliSupriItemRules.cpp).
  bool itemLineOpen() const;
  // Whether a line of the working copy has this product and tree code.
  bool inWorkingCopy(const QString& product, const QString& treeCode);
  // Replaces the working copy by the lines as they stand.
  void takeWorkingCopy();
  // Fills the current line from a row of qryInsereItens.
  void copyItemRow();
  // Puts the focus on the field's cell, then refuses with the catalogue key.
  [[noreturn]] void refuseAt(TField* field, const QString& key);
  // The tree code and product of the line being edited as they were when the edit began.
  QString codeBeforeEdit_;
  QString productBeforeEdit_;

  // Presentation (SoliSupriPresentation.cpp): the lamps, the text handlers of amounts and
  // registration numbers; run once by the constructor.
  void bindPresentation();
  void paintGrey(TDBGrid& grid, const TRect& rect, TColumn& column, TGridDrawState state);
};
