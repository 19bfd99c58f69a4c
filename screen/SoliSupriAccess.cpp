// Who may change a request, and which commands, pages and entry controls are open in each mode.
#include "host/services/Ambiente.h"
#include "screen/TfrmSoliSupri.h"

namespace {

bool editing(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

// The modes the enabling reads, taken afresh at every run.
struct Modes {
  TDataSetState request;
  TDataSetState items;
  bool itemChanges;
  bool busy;
  bool idle;
  bool idleOnItems;
};

Modes modesOf(const TfrmSoliSupri& f) {
  Modes m{};
  m.request = f.dtsPadrao->State();
  m.items = f.dtsItens->State();
  m.itemChanges = f.cdsItens->Active() && f.cdsItens->ChangeCount() > 0;
  m.busy = editing(m.request) || editing(m.items) || m.itemChanges;
  m.idle =
      m.request == TDataSetState::dsBrowse && m.items == TDataSetState::dsBrowse && !m.itemChanges;
  m.idleOnItems = m.idle && !f.cdsSoliSupri->IsEmpty() && !f.cdsItens->IsEmpty();
  return m;
}

}  // namespace

void TfrmSoliSupri::Vd_Status() {
  if (cdsSoliSupri->State() != TDataSetState::dsBrowse) return;
  const QString situacao = cdsSoliSupriIDSITUSOLISUP->AsString();
  if (situacao == QLatin1String("L")) Refuse(QStringLiteral("Altera_L"));
  if (situacao == QLatin1String("C")) Refuse(QStringLiteral("Altera_C"));
  if (situacao == QLatin1String("A")) Refuse(QStringLiteral("Altera_A"));
}

void TfrmSoliSupri::Vd_Acesso() {
  if (cdsSoliSupri->State() == TDataSetState::dsInsert) return;
  const QString situacao = cdsSoliSupriIDSITUSOLISUP->AsString();
  if (situacao != QLatin1String("P") && situacao != QLatin1String("A")) return;
  qryOperAcesso.Close();
  qryOperAcesso.ParamByName(QStringLiteral("P_CDOPERADOR"))->SetAsString(Ambiente::Operador());
  qryOperAcesso.ParamByName(QStringLiteral("P_CDFORNECED"))
      ->SetAsString(cdsSoliSupriCDFORNBENEF->AsString());
  qryOperAcesso.Open();
  if (!qryOperAcesso.IsEmpty()) return;  // an approving manager of the request's supplier
  if (situacao == QLatin1String("P") && Ambiente::Operador() == cdsSoliSupriCDOPERSOLI->AsString())
    return;
  Refuse(QStringLiteral("Oper_nao_altera"));
}

void TfrmSoliSupri::HabilitaBotao() {
  const Modes m = modesOf(*this);
  enableCommand(mnuConfirmar, sbtConfirmar, m.busy);
  enableCommand(mnuCancelar, sbtCancelar, m.busy);
  enableCommand(mnuIncluir, sbtIncluir, m.idle);
  enableCommand(mnuAlterar, sbtAlterar, m.idleOnItems);
  enableCommand(mnuVerificar, sbtVerificar, m.idleOnItems);
  enableCommand(mnuEmail, btnEmail, m.idleOnItems);
  enableCommand(mnuExcluir, sbtExcluir,
                m.idleOnItems && cdsSoliSupriIDSITUSOLISUP->AsString() == QLatin1String("P"));
  dbnPadrao->SetEnabled(m.idle);

  const bool listOpen = !editing(cdsItens->State()) && !editing(m.request) && !m.itemChanges;
  tshFolhaDados->SetEnabled(listOpen);
  mnuFolhaDados->SetEnabled(tshFolhaDados->Enabled());
  enableCommand(mnuFiltro, sbtFiltro,
                m.request == TDataSetState::dsBrowse &&
                    cdsItens->State() == TDataSetState::dsBrowse && !m.itemChanges);
  const bool hasRequests = !cdsSoliSupri->IsEmpty();
  for (TTabSheet* page : {tshFormulario, tshDadosAdic})
    page->SetEnabled(hasRequests);
  mnuFormulario->SetEnabled(hasRequests);
  mnuDadosAdic->SetEnabled(hasRequests);

  // A page brought to front from code raises no change event: the page handling runs here.
  if (!editing(m.request) && cdsSoliSupri->IsEmpty()) {
    pgcPadrao->SetActivePage(tshFolhaDados);
    pgcPadraoChange(pgcPadrao);
  }
  if (m.request == TDataSetState::dsInsert ||
      (m.request == TDataSetState::dsEdit && pgcPadrao->ActivePage() == tshFolhaDados)) {
    pgcPadrao->SetActivePage(tshFormulario);
    pgcPadraoChange(pgcPadrao);
  }
}

void TfrmSoliSupri::HabilitaCamposEdicao(bool editable) {
  const bool inserting = cdsSoliSupri->State() == TDataSetState::dsInsert;
  const auto enable = [](std::initializer_list<TControl*> controls, bool enabled) {
    for (TControl* c : controls)
      c->SetEnabled(enabled);
  };
  enable({Label1, dbeCdFiliSolicitada, BtnPesqFilSolicitada}, editable);
  enable({lblFiliSolicitante, dbeCdFiliSolicitante, BtnPesqFiliSolicitante}, inserting);
  enable({Label3, dbeCdCtrCusto, BtnPesqCtroCusto}, editable);
  enable({lblTipo, dbeCdTipoSup, BtnPesqTipoSup}, inserting);
  enable({dbcAcerto}, editable);
  enable({lblFornBenef, dbeCdFornecedBene, BtnPesqFornecedBene}, editable);
  enable({Label12, Label13, depDeUti, depAteUti}, editable);
  enable({dbrReceber}, editable);
  enable({Label16, mmoObservacao}, editable);
  enable({Label19, dbeCdCliente, BtnPesqCliente}, editable);
  enable({Label20, dbeCdProposta, BtnPesqProposta}, editable);
  TDBGridOptions options = dbgItensSol->Options();
  options.setFlag(dgEditing, editable);
  dbgItensSol->SetOptions(options);
}

void TfrmSoliSupri::dtsPadraoStateChange(TDataSource*) {
  HabilitaBotao();
  const bool open = cdsSoliSupri->Active();
  HabilitaCamposEdicao(open && (cdsSoliSupriIDSITUSOLISUP->AsString() == QLatin1String("P") ||
                                cdsSoliSupri->State() == TDataSetState::dsInsert));
}

void TfrmSoliSupri::dtsItensStateChange(TDataSource*) {
  HabilitaBotao();
}

void TfrmSoliSupri::cdsItensAfterScroll(TClientDataSet&) {
  HabilitaBotao();
}
