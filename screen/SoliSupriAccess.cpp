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

// busy and idle are not opposites: a closed data set is neither editing nor browsing, so both can
// be false. Pending item changes make the screen busy even while both sets browse: with a
// ChangeCount of 2, busy is true and idle false. ChangeCount is asked just of an open set.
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

// Reasons the catalogue has no text for. Where the base form gives one for the same state, the
// words are the base's, so a command says the same whichever rule ran last.
const QString kNoRequest = QStringLiteral("Não há solicitação selecionada.");
const QString kNoItems = QStringLiteral("A solicitação não tem itens.");
const QString kRequestOpen = QStringLiteral("Confirme ou cancele antes o registro em edição.");
const QString kItemsOpen = QStringLiteral("Confirme ou cancele antes as alterações dos itens.");
const QString kNothingPending = QStringLiteral("Não há registro em edição.");
const QString kTypeFixed = QStringLiteral("Tipo de suprimento não pode ser modificado.");

// The catalogue key that says why a request in this situation is closed to a change, or to its
// deletion; empty where the situation closes nothing.
QString situationKey(const QString& situacao, bool deletion) {
  if (situacao == QLatin1String("A"))
    return deletion ? QStringLiteral("Excl_erro_A") : QStringLiteral("Altera_A");
  if (situacao == QLatin1String("L"))
    return deletion ? QStringLiteral("Excl_erro_L") : QStringLiteral("Altera_L");
  if (situacao == QLatin1String("C"))
    return deletion ? QStringLiteral("Excl_erro_C") : QStringLiteral("Altera_C");
  // P ends here, like any value not listed above; callers take the empty key to mean that the
  // situation gives no reason.
  return {};
}

}  // namespace

// Raises the refusal for a request in situation L, C or A and returns quietly for others. Refuse
// throws, so the tests need no else. A request already being edited or inserted passes unchecked,
// so the call has to come before the data set leaves browsing.
void TfrmSoliSupri::Vd_Status() {
  if (cdsSoliSupri->State() != TDataSetState::dsBrowse) return;
  const QString situacao = cdsSoliSupriIDSITUSOLISUP->AsString();
  if (situacao == QLatin1String("L")) Refuse(QStringLiteral("Altera_L"));
  if (situacao == QLatin1String("C")) Refuse(QStringLiteral("Altera_C"));
  if (situacao == QLatin1String("A")) Refuse(QStringLiteral("Altera_A"));
}

// Checks the operator for requests in P or A. A request being inserted passes, and so do the other
// situations, L and C among them, which are refused by Vd_Status instead.
void TfrmSoliSupri::Vd_Acesso() {
  if (cdsSoliSupri->State() == TDataSetState::dsInsert) return;
  const QString situacao = cdsSoliSupriIDSITUSOLISUP->AsString();
  if (situacao != QLatin1String("P") && situacao != QLatin1String("A")) return;
  // Closed before the parameters change, so that Open runs the query for the present operator and
  // supplier and not on the rows of an earlier request.
  qryOperAcesso.Close();
  qryOperAcesso.ParamByName(QStringLiteral("P_CDOPERADOR"))->SetAsString(Ambiente::Operador());
  qryOperAcesso.ParamByName(QStringLiteral("P_CDFORNECED"))
      ->SetAsString(cdsSoliSupriCDFORNBENEF->AsString());
  qryOperAcesso.Open();
  if (!qryOperAcesso.IsEmpty()) return;  // an approving manager of the request's supplier
  // Without a row from the query, the requester may still change the request while it is P. Once
  // it is A the same operator is refused.
  if (situacao == QLatin1String("P") && Ambiente::Operador() == cdsSoliSupriCDOPERSOLI->AsString())
    return;
  Refuse(QStringLiteral("Oper_nao_altera"));
}

// Sets commands, navigator and pages from one snapshot of the modes, then moves to another page
// where the present one no longer fits, and explains the closed commands last. The state events of
// both data sources and the item scroll run it, so it must give the same result when repeated.
void TfrmSoliSupri::HabilitaBotao() {
  const Modes m = modesOf(*this);
  enableCommand(mnuConfirmar, sbtConfirmar, m.busy);
  enableCommand(mnuCancelar, sbtCancelar, m.busy);
  enableCommand(mnuIncluir, sbtIncluir, m.idle);
  enableCommand(mnuAlterar, sbtAlterar, m.idleOnItems);
  enableCommand(mnuVerificar, sbtVerificar, m.idleOnItems);
  enableCommand(mnuEmail, btnEmail, m.idleOnItems);
  // Deletion is narrower than the other record commands: besides an idle screen with a request and
  // items, the situation must be P.
  enableCommand(mnuExcluir, sbtExcluir,
                m.idleOnItems && cdsSoliSupriIDSITUSOLISUP->AsString() == QLatin1String("P"));
  dbnPadrao->SetEnabled(m.idle);

  // The list page also stays open while the data sets are closed, because this tests for the
  // absence of editing. The filter command below is stricter and needs both sets in browse.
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
  // The list page was disabled above for these states, so the form page comes forward. An edit
  // begun on another page stays where it is.
  if (m.request == TDataSetState::dsInsert ||
      (m.request == TDataSetState::dsEdit && pgcPadrao->ActivePage() == tshFolhaDados)) {
    pgcPadrao->SetActivePage(tshFormulario);
    pgcPadraoChange(pgcPadrao);
  }
  explainClosedCommands();
}

// Picks one reason by priority: unfinished work, then no request, then no items. With the request
// in edit and item changes pending, kRequestOpen is the text shown.
void TfrmSoliSupri::explainClosedCommands() {
  const Modes m = modesOf(*this);
  const QString unfinished = m.busy ? (editing(m.request) ? kRequestOpen : kItemsOpen) : QString();
  const QString onRecord = !unfinished.isEmpty()     ? unfinished
                           : cdsSoliSupri->IsEmpty() ? kNoRequest
                           : cdsItens->IsEmpty()     ? kNoItems
                                                     : QString();
  for (TControl* command : std::initializer_list<TControl*>{sbtIncluir, sbtFiltro, dbnPadrao})
    command->SetDisabledHint(unfinished);
  for (TControl* command : std::initializer_list<TControl*>{sbtAlterar, sbtVerificar, btnEmail})
    command->SetDisabledHint(onRecord);
  // The situation counts for deletion once the record itself gives no reason: an idle request in A
  // with items shows the text of Excl_erro_A, one in P shows none.
  const QString deletion = situationKey(cdsSoliSupriIDSITUSOLISUP->AsString(), true);
  sbtExcluir->SetDisabledHint(!onRecord.isEmpty()  ? onRecord
                              : deletion.isEmpty() ? QString()
                                                   : Msg(deletion));
  for (TControl* command : std::initializer_list<TControl*>{sbtConfirmar, sbtCancelar})
    command->SetDisabledHint(m.busy ? QString() : kNothingPending);
}

// Opens or closes the entry controls in groups, each with the reason for being closed. The
// requesting branch and the type follow the insert state and ignore editable, so they stay closed
// while an existing P request is edited.
void TfrmSoliSupri::HabilitaCamposEdicao(bool editable) {
  const bool inserting = cdsSoliSupri->State() == TDataSetState::dsInsert;
  // Why a row is closed, shown on its controls while they are: no request, else its situation;
  // the requesting branch and the type are set once, when the request is inserted.
  const bool none = !inserting && (!cdsSoliSupri->Active() || cdsSoliSupri->IsEmpty());
  const QString situation = situationKey(cdsSoliSupriIDSITUSOLISUP->AsString(), false);
  const QString closed = none ? kNoRequest : situation.isEmpty() ? QString() : Msg(situation);
  const QString fixedBranch = none ? kNoRequest : Msg(QStringLiteral("FiliSoli_Modif"));
  const QString fixedType = none ? kNoRequest : kTypeFixed;
  const auto enable = [](std::initializer_list<TControl*> controls, bool enabled,
                         const QString& reason) {
    for (TControl* c : controls) {
      c->SetEnabled(enabled);
      // The hint is cleared on enabling, or the reason of an earlier row would remain on an open
      // control.
      c->SetDisabledHint(enabled ? QString() : reason);
    }
  };
  enable({Label1, dbeCdFiliSolicitada, BtnPesqFilSolicitada}, editable, closed);
  enable({lblFiliSolicitante, dbeCdFiliSolicitante, BtnPesqFiliSolicitante}, inserting,
         fixedBranch);
  enable({Label3, dbeCdCtrCusto, BtnPesqCtroCusto}, editable, closed);
  enable({lblTipo, dbeCdTipoSup, BtnPesqTipoSup}, inserting, fixedType);
  enable({dbcAcerto}, editable, closed);
  enable({lblFornBenef, dbeCdFornecedBene, BtnPesqFornecedBene}, editable, closed);
  enable({Label12, Label13, depDeUti, depAteUti}, editable, closed);
  enable({dbrReceber}, editable, closed);
  enable({Label16, mmoObservacao}, editable, closed);
  enable({Label19, dbeCdCliente, BtnPesqCliente}, editable, closed);
  enable({Label20, dbeCdProposta, BtnPesqProposta}, editable, closed);
  // The present options are read first so that dgEditing alone changes.
  TDBGridOptions options = dbgItensSol->Options();
  options.setFlag(dgEditing, editable);
  dbgItensSol->SetOptions(options);
}

// Runs on each state change of the request. A P request counts as editable even while browsing,
// and an insert does whatever its situation field holds.
void TfrmSoliSupri::dtsPadraoStateChange(TDataSource*) {
  HabilitaBotao();
  const bool open = cdsSoliSupri->Active();
  HabilitaCamposEdicao(open && (cdsSoliSupriIDSITUSOLISUP->AsString() == QLatin1String("P") ||
                                cdsSoliSupri->State() == TDataSetState::dsInsert));
}

void TfrmSoliSupri::dtsItensStateChange(TDataSource*) {
  HabilitaBotao();
}

// Item count and pending changes can differ without a state change, so the commands are worked out
// again when the item row moves.
void TfrmSoliSupri::cdsItensAfterScroll(TClientDataSet&) {
  HabilitaBotao();
}
