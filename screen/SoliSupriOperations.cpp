// The record commands on a request or its item lines, and the request set's own rules.
#include "host/services/Ambiente.h"
#include "host/services/Consiste.h"
#include "screen/Cli_Rqm00500.h"
#include "screen/TfrmSoliSupri.h"

namespace {

bool editing(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

// Holds a record set's after-scroll back for a scope: what the set shows may change without its
// handler running.
class AfterScrollHeld {
 public:
  explicit AfterScrollHeld(TClientDataSet& set) : set_(set), held_(std::move(set.AfterScroll)) {
    set_.AfterScroll = nullptr;
  }
  ~AfterScrollHeld() { set_.AfterScroll = std::move(held_); }
  AfterScrollHeld(const AfterScrollHeld&) = delete;
  AfterScrollHeld& operator=(const AfterScrollHeld&) = delete;

 private:
  TClientDataSet& set_;
  std::function<void(TClientDataSet&)> held_;
};

}  // namespace

void TfrmSoliSupri::sbtIncluirClick(TObject* Sender) {
  if (boFocoGrid) {
    cdsItens->Insert();
    cdsItensCDARVPROD->FocusControl();
    return;
  }
  TfrmPadrao::sbtIncluirClick(Sender);
  preenche_fili_padrao();
}

void TfrmSoliSupri::sbtAlterarClick(TObject* Sender) {
  if (boFocoGrid) {
    cdsItens->Edit();
    return;
  }
  TfrmPadrao::sbtAlterarClick(Sender);
}

void TfrmSoliSupri::sbtExcluirClick(TObject* Sender) {
  if (!boFocoGrid) {
    TfrmPadrao::sbtExcluirClick(Sender);  // asks first; the after-delete sends the deletion
    return;
  }
  if (msgMensagensPadroes->ShowMsg(QStringLiteral("Excl"), mtConfirmation, mbYes | mbNo, 0) !=
      mrYes)
    return;
  cdsItens->Delete();
  HabilitaBotao();
}

void TfrmSoliSupri::sbtCancelarClick(TObject* Sender) {
  if (msgMensagensPadroes->ShowMsg(QStringLiteral("Canc"), mtConfirmation, mbYes | mbNo, 0) !=
      mrYes)
    return;
  bool linesUndone = false;
  if (cdsItens->Active()) {
    if (cdsItens->ChangeCount() > 0) {
      cdsItens->CancelUpdates();
      cdsItens->MergeChangeLog();
      linesUndone = true;
    } else {
      cdsItens->Cancel();
    }
  }
  if (requestEditing()) {
    TfrmPadrao::sbtCancelarClick(Sender);
  } else if (linesUndone && !cdsSoliSupri->IsEmpty()) {
    // Lines left pending by a refused confirm of a new request belong to no listed request:
    // with them gone, the current request shows its own lines again.
    cdsSoliSupriAfterScroll(*cdsSoliSupri);
  }
  HabilitaBotao();
}

void TfrmSoliSupri::ActionDeletaExecute(TObject*) {
  if (!boFocoGrid || !requestInserting()) return;
  if (cdsItens->IsEmpty() && cdsItens->State() != TDataSetState::dsInsert) return;
  cdsItens->Delete();
}

void TfrmSoliSupri::dbeVrTotalKeyPress(TObject*, QChar& Key) {
  Key = rqm::keys::None;
}

void TfrmSoliSupri::cdsSoliSupriBeforeInsert(TClientDataSet&) {
  if (cdsItens->Active()) cdsItens->EmptyDataSet();
  // From the first new request on, item deletions wait for the next confirm.
  cdsItens->AfterDelete = nullptr;
  depDeUti->SetText({});
  depAteUti->SetText({});
  boInsert = true;
}

void TfrmSoliSupri::cdsSoliSupriNewRecord(TClientDataSet&) {
  pgcPadrao->SetActivePage(tshFormulario);
  cdsSoliSupriIDFATURASOLISUP->SetAsString(QStringLiteral("N"));
  cdsSoliSupriIDREEMBSOLISUPR->SetAsString(QStringLiteral("N"));
  cdsSoliSupriIDTPRECSOLISUPR->SetAsString(QStringLiteral("P"));
  cdsSoliSupriIDSITUSOLISUP->SetAsString(QStringLiteral("P"));
  cdsSoliSupriCDOPERSOLI->SetAsString(Ambiente::Operador());
  cdsSoliSupriNMOPERSOLI->SetAsString(Ambiente::NomeOperador());
}

void TfrmSoliSupri::cdsSoliSupriAfterInsert(TClientDataSet&) {
  if (!cdsItens->Active()) cdsItens->CreateDataSet();
  cdsItens->EmptyDataSet();
}

void TfrmSoliSupri::cdsSoliSupriBeforeEdit(TClientDataSet&) {
  const QString situacao = cdsSoliSupriIDSITUSOLISUP->AsString();
  if (situacao == QLatin1String("L")) Refuse(QStringLiteral("Altera_L"));
  if (situacao == QLatin1String("C")) Refuse(QStringLiteral("Altera_C"));
  Vd_Acesso();
}

void TfrmSoliSupri::checkPeriodOfUse() {
  depDeUti->CheckValidDate();
  depAteUti->CheckValidDate();
  const QDateTime first = depDeUti->GetDate();
  const QDateTime last = depAteUti->GetDate();
  if (!first.isValid() && last.isValid()) {
    depDeUti->SetFocus();
    Refuse(QStringLiteral("deuti_inf"));
  }
  if (first.isValid() && !last.isValid()) {
    depAteUti->SetFocus();
    Refuse(QStringLiteral("ateuti_inf"));
  }
  if (first.isValid() && last.isValid() && last.date() < first.date()) {
    depDeUti->SetFocus();
    Refuse(QStringLiteral("Data_util"));
  }
}

void TfrmSoliSupri::cdsSoliSupriBeforePost(TClientDataSet&) {
  Vd_FiliSolicitada(true);
  Vd_FiliSolicitante(true);
  Vd_CentCusto();
  Vd_TipoSupri(true);
  Vd_Fornecedor(true);
  Vd_Cliente();
  Vd_Proposta();
  if (requestInserting() && Consiste::EmptyString(cdsSoliSupriVRAPROVADOSUP->Text()))
    cdsSoliSupriVRAPROVADOSUP->SetAsFloat(0);
  checkPeriodOfUse();

  Filial = cdsSoliSupriCDFILISOLI->AsString();
  NumSoli = cdsSoliSupriNRSOLISUPRI->AsString();
  CdProduto = cdsItensCDPRODSOLISUP->AsString();

  if (cdsItens->IsEmpty()) {
    if (!editing(cdsItens->State())) cdsItens->Insert();
    cdsItensCDPRODSOLISUP->FocusControl();
    Refuse(QStringLiteral("ITENSEMPTY"));
  }
}

void TfrmSoliSupri::cdsSoliSupriAfterDelete(TClientDataSet&) {
  if (cdsSoliSupri->ChangeCount() == 0) return;
  // Refused: the request comes back, and its after-scroll loads its lines again.
  Remote.SetSoliSupri(*cdsSoliSupri);
}

void TfrmSoliSupri::preenche_fili_padrao() {
  Vd_Acesso();
  qryFiliPadrao.Close();
  qryFiliPadrao.Open();
  if (qryFiliPadrao.IsEmpty()) return;
  const TADOIBField* branch = qryFiliPadrao.FieldByName(QStringLiteral("CDFILSOLISUP"));
  if (branch->IsNull()) return;
  cdsSoliSupriCDFILAPROVSOLI->SetAsString(branch->AsString());
  Vd_FiliSolicitada(false);
}

void TfrmSoliSupri::sbtConfirmarClick(TObject*) {
  // Stored locally first: a refused line or header ends the confirm with nothing sent.
  if (editing(cdsItens->State())) cdsItens->Post();
  if (requestEditing()) cdsSoliSupri->Post();

  QString key;
  try {
    // A refusal undoes the request's changes; the lines shown then stay as they are, with
    // their changes pending, instead of being replaced by those of the request made current.
    AfterScrollHeld held(*cdsSoliSupri);
    key = Remote.ConfirmaSoli(*cdsSoliSupri, *cdsItens);
  } catch (...) {
    HabilitaCamposEdicao(cdsSoliSupriIDSITUSOLISUP->AsString() == QLatin1String("P"));
    HabilitaBotao();
    throw;
  }

  sbtVerificarClick(sbtVerificar);
  QString branch, number;
  TSoliSupriServer::splitKey(key, branch, number);
  if (!key.isEmpty())
    cdsSoliSupri->Locate({QStringLiteral("CDFILISOLI"), QStringLiteral("NRSOLISUPRI")},
                         {branch, number}, true);
  pgcPadraoChange(pgcPadrao);
  // The base form's refresh button, the sender of the refresh above; see docs/decisions/screen.md.
  sbtVerificar->Click();
}
