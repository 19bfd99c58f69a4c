// How the screen comes to life and keeps its records current: creation, activation, the filter,
// moving to a request, page changes and the item panel's focus.
#include "host/services/Ambiente.h"
#include "screen/Cli_Rqm00500.h"
#include "screen/TfrmSoliSupri.h"

TfrmSoliSupri::TfrmSoliSupri() : TfrmPadrao(QStringLiteral("frmSoliSupri")) {
  declareRecords();
  declareCatalogue();
  declareLayout();
  bindHandlers();
  // The base explains its record commands after each state change from dtsPadrao's state alone;
  // the screen's rules know more, and have the last word.
  dtsPadrao->OnStateChange = [this, base = std::move(dtsPadrao->OnStateChange)](TDataSource& s) {
    if (base) base(s);
    explainClosedCommands();
  };
  // Last: from here on every state change of the requests runs the screen's enabling.
  dtsPadrao->SetDataSet(cdsSoliSupri);
  bindPresentation();
}

void TfrmSoliSupri::FormCreate(TObject* Sender) {
  TfrmPadrao::FormCreate(Sender);
  Remote.Conecta();
  boFocoGrid = false;
  const bool locked = Ambiente::ModuFili();
  for (TControl* c : std::initializer_list<TControl*>{lblFiliSolicitante, dbeCdFiliSolicitante,
                                                      BtnPesqFiliSolicitante})
    c->SetEnabled(!locked);
  dbeCdFiliSolicitante->SetColor(locked ? clBtnFace : clInfoBk);
  boCreate = true;
  cdsSoliSupri->CreateDataSet();
  cdsItens->CreateDataSet();
}

void TfrmSoliSupri::FormActivate(TObject*) {
  if (boCreate) {
    boCreate = false;
    abreFiltro();
    if (!cdsSoliSupri->Active()) {
      cdsSoliSupri->CreateDataSet();
      cdsSoliSupri->EmptyDataSet();
    }
    pgcPadrao->SetActivePage(tshFolhaDados);
  }
  const QString mask = Ambiente::DBPict(0);
  cdsItensCDARVPROD->EditMask = mask;
  for (const char* name : {"CDARVPROD", "CDPRODSOLISUP"})
    if (TADOIBField* column = qryInsereItens.FindField(QLatin1String(name)))
      column->Field().EditMask = mask;
  boActivate = true;
  boEntraGrid = false;
  Ambiente::AtualizaLocalCache({QStringLiteral("PARGERALRQM")});
}

void TfrmSoliSupri::sbtFiltroClick(TObject*) {
  // A confirm replaces the list, and the operator looks at it next. The page changes from code,
  // which raises no change event, so the page handling runs here.
  CriaFiltroSoliSupri([this](TCriteriosFiltro& criterios) {
    buscaSolicitacoes(criterios);
    if (pgcPadrao->ActivePage() == tshFolhaDados) return;
    pgcPadrao->SetActivePage(tshFolhaDados);
    pgcPadraoChange(pgcPadrao);
  });
}

void TfrmSoliSupri::abreFiltro() {
  CriaFiltroSoliSupri([this](TCriteriosFiltro& criterios) { buscaSolicitacoes(criterios); });
}

void TfrmSoliSupri::mnuFiltroClick(TObject*) {
  sbtFiltro->Click();
}

void TfrmSoliSupri::cdsSoliSupriAfterScroll(TClientDataSet&) {
  Remote.getItens(cdsSoliSupriCDFILISOLI->AsString(), cdsSoliSupriNRSOLISUPRI->AsString(),
                  *cdsItens);
  HabilitaCamposEdicao(cdsSoliSupriIDSITUSOLISUP->AsString() == QLatin1String("P"));
  HabilitaBotao();
}

void TfrmSoliSupri::pgcPadraoChange(TObject* Sender) {
  TfrmPadrao::pgcPadraoChange(Sender);
  mnuDadosAdic->SetChecked(pgcPadrao->ActivePage() == tshDadosAdic);
  if (pgcPadrao->ActivePage() != tshDadosAdic) return;
  const QString proposta = cdsSoliSupriNRPROPOSFAS->AsString();
  if (proposta.isEmpty()) {
    dbeNmProposta->SetText({});
    return;
  }
  Remote.getProposta(proposta, *qryProposta);
  if (!qryProposta->IsEmpty()) {
    qryProposta->First();
    dbeNmProposta->SetText(qryPropostaNMTIPOSERV->AsString());
  }
}

// A page changed from code raises no change event, so the page handling runs here.
void TfrmSoliSupri::mnuDadosAdicClick(TObject*) {
  pgcPadrao->SetActivePage(tshDadosAdic);
  pgcPadraoChange(pgcPadrao);
}

void TfrmSoliSupri::panGridEnter(TObject*) {
  boFocoGrid = true;
  HabilitaBotao();
}

void TfrmSoliSupri::panGridExit(TObject*) {
  boFocoGrid = false;
  HabilitaBotao();
}
