// The request filter dialog: criteria by supply type, beneficiary supplier, request date and
// situation; its confirm hands them to the fetch it was shown with.
#pragma once

#include <QString>

#include "filter/Cli_Rqm00501.h"
#include "filter/FiltroSoliSupriQueries.h"
#include "host/forms/DateEdit.h"
#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TCheckBox.h"
#include "host/forms/TfrmFiltroPadrao.h"

class TfrmFiltroSoliSupri : public TfrmFiltroPadrao {
 public:
  TfrmFiltroSoliSupri();

  TGroupBox* grbTipoSup;
  TRadioButton* rbtTipoSupTds;
  TRadioButton* rbtTipoSupList;
  TBtnPesquisa* btnPesqTipoSup;

  TGroupBox* grbForneced;
  TRadioButton* rbtFornecedTds;
  TRadioButton* rbtFornecedList;
  TBtnPesquisa* BtnPesqForneced;

  TGroupBox* grbDtSol;
  TLabel* lblDeSol;
  TDateEditPlus* depDeSol;
  TLabel* lblAteSol;
  TDateEditPlus* depAteSol;

  TGroupBox* grbSituacao;
  TCheckBox* chbPendente;
  TCheckBox* chbLiberada;
  TCheckBox* chbConcluida;

  // The lookups of the two list picks, on the host's database.
  TFiltroSoliSupriQueries Consultas;
  TADOIBQuery& qryTipoSup = Consultas.qryTipoSup;
  TADOIBQuery& qryFornBenef = Consultas.qryFornBenef;
  TDataSource& dtsTipoSup = Consultas.dtsTipoSup;
  TDataSource& dtsFornBenef = Consultas.dtsFornBenef;

  // The criteria as the dialog holds them now, confirmed or not: the screen's refresh of its
  // list repeats the fetch with these and the two editors' dates.
  QString ListaTipoSup;
  QString ListaFornBenef;
  QString CodSituacao;
  QString ListaOperBenef;
  QString ListaOperAprov;

  // The working values and the editors' dates as one set of criteria, and the texts of a fetch
  // taken back as the server left them.
  TCriteriosFiltro Criterios() const;
  void TomaTextos(const TCriteriosFiltro& criterios);

  // What the confirm fetches with (CriaFiltroSoliSupri gives it at every showing).
  TBuscaFiltro Busca;

  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action) override;

  void rbtTipoSupTdsClick(TObject* Sender);
  void rbtTipoSupListClick(TObject* Sender);
  void rbtFornecedTdsClick(TObject* Sender);
  void rbtFornecedListClick(TObject* Sender);
  void btnPesqTipoSupClick(TObject* Sender);
  void BtnPesqFornecedClick(TObject* Sender);
  void chbPendenteClick(TObject* Sender);
  void chbLiberadaClick(TObject* Sender);
  void chbConcluidaClick(TObject* Sender);
  void depDeSolExit(TObject* Sender);
  void depAteSolExit(TObject* Sender);
  void sbtConfirmaClick(TObject* Sender) override;
  void btfSaveOpcClick(TObject* Sender) override;
  void btfLoadOpcClick(TObject* Sender) override;
  void qryFornBenefNRINSJURFORNGetText(TField& Sender, QString& Text, bool DisplayText);

  // The checks of the confirm: each puts the focus on the offending control, shows its message
  // and aborts.
  void VD_TipoSup();
  void VD_FornBenef();
  void VD_DataSol();

 private:
  // Builds the controls, the catalogue and the bindings (FiltroSoliSupriLayout.cpp).
  void buildLayout();
  void bindHandlers();
  // Step 8 of the confirm, also the first step of saving options: the dialog into Filtro.
  void GravaFiltro();
  // The multi-row pick of a group: the query's current rows, the pick's keys into `lista`.
  void escolheLista(TADOIBQuery& consulta, TDataSource& fonte, const QString& campoChave,
                    const QString& titulo, QString& lista);
  // A situation box changed: its pair joins the code text or leaves it.
  void marcaSituacao(const TCheckBox& box, const QString& pair);
};
