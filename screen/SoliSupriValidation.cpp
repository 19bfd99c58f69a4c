// The checks of the header's coded fields and the handlers of their edits.
#include "host/services/Ambiente.h"
#include "host/services/Consiste.h"
#include "screen/TfrmSoliSupri.h"

namespace {

constexpr int kBranchWidth = 4;
constexpr int kProposalWidth = 10;

// Compares with ASCII digits, since QChar::isDigit would also accept those of other scripts.
bool isDigit(QChar key) {
  return key >= QLatin1Char('0') && key <= QLatin1Char('9');
}

}  // namespace

// Closing first lets the same query object run again with new parameters. It stays open
// afterwards, because the callers test IsEmpty and read the row through lookupText.
void TfrmSoliSupri::openLookup(TADOIBQuery& query, LookupParams params) {
  query.Close();
  for (const auto& [name, value] : params)
    query.ParamByName(QLatin1String(name))->SetAsString(value);
  query.Open();
}

QString TfrmSoliSupri::lookupText(const TADOIBQuery& query, const char* column) {
  return query.FieldByName(QLatin1String(column))->AsString();
}

// False while browsing, when the record takes no writes; the checks then return without a message
// or a lookup.
bool TfrmSoliSupri::requestEditing() const {
  const TDataSetState state = cdsSoliSupri->State();
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

// Narrower than requestEditing: the requesting branch and the supply type are checked on a new
// request only, not when a stored one is edited.
bool TfrmSoliSupri::requestInserting() const {
  return cdsSoliSupri->State() == TDataSetState::dsInsert;
}

// Steps report a failure by throwing; an early return counts as success and leaves page and focus
// alone.
void TfrmSoliSupri::recovering(TTabSheet* page, TControl* codeEdit,
                               const std::function<void()>& steps) {
  try {
    steps();
  } catch (...) {
    // The failure that brought us here is the one reported. Leaving the focused control (whose
    // own check may refuse, with its message shown) may fail in turn; the focus then stays. The
    // page is only made active: no page handling runs, so nothing is asked of the server.
    try {
      // The page comes first, as a control on a hidden page cannot take the focus.
      pgcPadrao->SetActivePage(page);
      codeEdit->SetFocus();
    } catch (...) {
    }
    // The inner handler has ended by now, so this rethrows the failure of steps(), not one raised
    // while moving the focus.
    throw;
  }
}

// Writes only when the adjusted text differs, so a code already in shape is not set again.
void TfrmSoliSupri::normalize(TField* code, int width) {
  const QString adjusted = Consiste::Ajusta(code->AsString(), width);
  if (adjusted != code->AsString()) code->SetAsString(adjusted);
}

// A branch code field and its name: the requested and the requesting branch share the check.
void TfrmSoliSupri::checkBranch(TDBEdit* edit, TField* code, TField* name, bool required,
                                const char* missingKey) {
  recovering(tshFormulario, edit, [&] {
    if (Consiste::EmptyString(edit->Text())) {
      if (required) Refuse(QLatin1String(missingKey));
      return;
    }
    if (code->AsString().isEmpty()) return;
    normalize(code, kBranchWidth);
    openLookup(qryFilial, {{"P_CDFILIAL", code->AsString()}});
    // The lines below read the row found, so they count on Refuse not returning.
    if (qryFilial.IsEmpty()) Refuse(QStringLiteral("Fili_cad"));
    // Code before name: the Change handlers of the branch edits clear the name, and a name written
    // first could be lost.
    code->SetAsString(lookupText(qryFilial, "CDFILIAL"));
    name->SetAsString(lookupText(qryFilial, "NMFILIAL"));
  });
}

// Leaving the edit passes required as false, so an empty branch is let through there; with true it
// is refused with "FiliAprov_inf".
void TfrmSoliSupri::Vd_FiliSolicitada(bool required) {
  if (!requestEditing()) return;
  checkBranch(dbeCdFiliSolicitada, cdsSoliSupriCDFILAPROVSOLI, cdsSoliSupriNMFILAPROVSOLI, required,
              "FiliAprov_inf");
}

void TfrmSoliSupri::Vd_FiliSolicitante(bool required) {
  if (!requestInserting()) return;
  checkBranch(dbeCdFiliSolicitante, cdsSoliSupriCDFILISOLI, cdsSoliSupriNMFILISOLI, required,
              "FiliSoli_inf");
}

void TfrmSoliSupri::Vd_CentCusto() {
  if (!requestEditing()) return;
  recovering(tshFormulario, dbeCdCtrCusto, [&] {
    TField* code = cdsSoliSupriCDCENTCUST;
    // The cost centre is optional, hence no required flag and no message when it is empty.
    if (code->AsString().isEmpty()) return;
    normalize(code, code->Size());
    // A cost centre counts only where it is linked to the requested branch.
    openLookup(qryCentCust,
               {{"P_CDCENTCUST", code->AsString()}, {"P_CDFILIAL", dbeCdFiliSolicitada->Text()}});
    if (qryCentCust.IsEmpty()) Refuse(QStringLiteral("CentCust_cad"));
    code->SetAsString(lookupText(qryCentCust, "CDCENTCUST"));
    cdsSoliSupriNMCENTCUST->SetAsString(lookupText(qryCentCust, "NMCENTCUST"));
  });
}

void TfrmSoliSupri::Vd_TipoSupri(bool required) {
  if (!requestInserting()) return;
  recovering(tshFormulario, dbeCdTipoSup, [&] {
    if (Consiste::EmptyString(dbeCdTipoSup->Text())) {
      if (required) Refuse(QStringLiteral("Tipo_inf"));
      return;
    }
    TField* code = cdsSoliSupriCDTIPOSUPRI;
    if (code->AsString().isEmpty()) return;
    normalize(code, code->Size());
    openLookup(qryTipo, {{"P_CDTIPOSUPRI", code->AsString()}, {"P_TCDTIPOSUPRI", QString()}});
    if (qryTipo.IsEmpty()) Refuse(QStringLiteral("TipoSupri_cad"));
    // The edit's Change handler clears the type's name and empties the lines, so the code is
    // written before the name.
    code->SetAsString(lookupText(qryTipo, "CDTIPOSUPRI"));
    cdsSoliSupriNMTIPOSUPRI->SetAsString(lookupText(qryTipo, "NMTIPOSUPRI"));
    cdsSoliSupriIDACERTOSOLISUP->SetAsString(lookupText(qryTipo, "IDACERTOSUPRI"));

    // A type with operators registered is open to them only; one without is open to all.
    openLookup(qryVdOpTipo,
               {{"P_CDTIPOSUPRI", code->AsString()}, {"P_CDOPERADOR", Ambiente::Operador()}});
    if (!qryVdOpTipo.IsEmpty()) return;
    openLookup(qryVdTipo, {{"P_CDTIPOSUPRI", code->AsString()}});
    if (!qryVdTipo.IsEmpty()) Refuse(QStringLiteral("oper_ncad_tipo"));
  });
}

void TfrmSoliSupri::Vd_Fornecedor(bool required) {
  if (!requestEditing()) return;
  recovering(tshFormulario, dbeCdFornecedBene, [&] {
    const QString number = cdsSoliSupriNRINSJURFORN->AsString();
    if (number.isEmpty()) {
      // Cleared before the required test, so that a refusal leaves no former supplier's code or
      // names beside an empty number.
      for (TField* f : {cdsSoliSupriCDFORNBENEF, cdsSoliSupriNMFANTFORN, cdsSoliSupriNMRAZSOCFORN})
        f->Clear();
      // A missing supplier is refused only where the operator can enter one: a disabled edit
      // passes even when required.
      if (dbeCdFornecedBene->Enabled() && Consiste::EmptyString(dbeCdFornecedBene->Text()) &&
          required)
        Refuse(QStringLiteral("For_inf"));
      return;
    }
    // The value searched is the NRINSJURFORN entered, despite the parameter's name; the supplier's
    // own code comes back in the row and goes to CDFORNBENEF.
    openLookup(qryFornecedor, {{"P_CDFORNECED", number}});
    if (qryFornecedor.IsEmpty()) Refuse(QStringLiteral("ForCad_cad"));
    cdsSoliSupriCDFORNBENEF->SetAsString(lookupText(qryFornecedor, "CDFORNECED"));
    cdsSoliSupriNMFANTFORN->SetAsString(lookupText(qryFornecedor, "NMFANTFORN"));
    cdsSoliSupriNMRAZSOCFORN->SetAsString(lookupText(qryFornecedor, "NMRAZSOCFORN"));
  });
}

// The client's NMRAZSOCCLIE is set straight into the edit, not through a field, so it needs its
// own clearing. NRINSJURCLIE is left alone, and the operator can correct the number typed.
void TfrmSoliSupri::clearClient() {
  cdsSoliSupriCDCLIENTE->Clear();
  cdsSoliSupriNMFANTCLIE->Clear();
  dbeNmCliente->SetText({});
}

void TfrmSoliSupri::Vd_Cliente() {
  if (!requestEditing()) return;
  recovering(tshDadosAdic, dbeCdCliente, [&] {
    const QString number = cdsSoliSupriNRINSJURCLIE->AsString();
    if (number.isEmpty()) {
      clearClient();
      return;
    }
    openLookup(qryCliente, {{"P_CDCLIENTE", number}});
    if (qryCliente.IsEmpty()) {
      // Must precede Refuse, which throws; otherwise the previous client's code and names would
      // stay with the unknown number.
      clearClient();
      Refuse(QStringLiteral("CliCad_cad"));
    }
    dbeCdCliente->SetText(lookupText(qryCliente, "NRINSJURCLIE"));
    cdsSoliSupriCDCLIENTE->SetAsString(lookupText(qryCliente, "CDCLIENTE"));
    cdsSoliSupriNMFANTCLIE->SetAsString(lookupText(qryCliente, "NMFANTCLIE"));
    dbeNmCliente->SetText(lookupText(qryCliente, "NMRAZSOCCLIE"));
  });
}

void TfrmSoliSupri::Vd_Proposta() {
  if (!requestEditing()) return;
  TField* number = cdsSoliSupriNRPROPOSFAS;
  if (number->AsString().isEmpty()) return;
  normalize(number, kProposalWidth);
  // A failure of the call or of the server goes on as it is: no page switch, no focus move.
  Remote.getProposta(number->AsString(), *qryProposta);
  // An unknown proposal is the one case that moves the operator to the edit, so the page switch
  // and focus are written here instead of using recovering.
  if (qryProposta->IsEmpty()) {
    pgcPadrao->SetActivePage(tshDadosAdic);
    dbeCdProposta->SetFocus();
    Refuse(QStringLiteral("Prop_cad"));
  }
  qryProposta->First();
  const auto value = [this](const char* name) {
    return qryProposta->FieldByName(QLatin1String(name))->AsString();
  };
  number->SetAsString(value("NRPROPOSFAS"));
  cdsSoliSupriNRVERPROPFAS->SetAsString(value("NRVERPROPFAS"));
  cdsSoliSupriCDTIPOSERV->SetAsString(value("CDTIPOSERV"));
  cdsSoliSupriNRSERVPROP->SetAsString(value("NRSERVPROP"));
  // Last on purpose: writing the number can fire dbeCdPropostaChange, which blanks this
  // description.
  dbeNmProposta->SetText(value("NMTIPOSERV"));
}

// The five filtered code edits take digits and the editing keys only.
void TfrmSoliSupri::codeKeyFilter(QChar& Key) {
  using namespace rqm::keys;
  if (Key == Backspace || Key == Tab || Key == Enter || isDigit(Key)) return;
  // Key is a reference; replacing it with None makes the edit drop the character.
  Key = None;
}

// Change can also fire when the edit merely shows another record; the state test keeps browsing
// from writing to the dataset.
void TfrmSoliSupri::clearWhileEditing(TField* name) {
  if (requestEditing()) name->Clear();
}

void TfrmSoliSupri::dbeCdFiliSolicitadaChange(TObject*) {
  clearWhileEditing(cdsSoliSupriNMFILAPROVSOLI);
}

void TfrmSoliSupri::dbeCdFiliSolicitadaExit(TObject*) {
  Vd_FiliSolicitada(false);
}

void TfrmSoliSupri::dbeCdFiliSolicitadaKeyPress(TObject*, QChar& Key) {
  codeKeyFilter(Key);
}

void TfrmSoliSupri::dbeCdFiliSolicitanteChange(TObject*) {
  clearWhileEditing(cdsSoliSupriNMFILISOLI);
}

void TfrmSoliSupri::dbeCdFiliSolicitanteExit(TObject*) {
  Vd_FiliSolicitante(false);
}

void TfrmSoliSupri::dbeCdFiliSolicitanteKeyPress(TObject*, QChar& Key) {
  codeKeyFilter(Key);
}

void TfrmSoliSupri::dbeCdCtrCustoChange(TObject*) {
  clearWhileEditing(cdsSoliSupriNMCENTCUST);
}

void TfrmSoliSupri::dbeCdCtrCustoExit(TObject*) {
  Vd_CentCusto();
}

void TfrmSoliSupri::dbeCdCtrCustoKeyPress(TObject*, QChar& Key) {
  codeKeyFilter(Key);
}

// A new type discards the lines entered so far; leaving the edit loads the type's own.
void TfrmSoliSupri::dbeCdTipoSupChange(TObject*) {
  if (!requestEditing()) return;
  cdsSoliSupriNMTIPOSUPRI->Clear();
  // EmptyDataSet needs an open dataset, and the lines may not be loaded yet.
  if (cdsItens->Active()) cdsItens->EmptyDataSet();
}

void TfrmSoliSupri::dbeCdTipoSupExit(TObject*) {
  // The check comes first: when it refuses the type its exception leaves the handler, and no
  // standard lines are inserted.
  Vd_TipoSupri(false);
  InsereItensPadrao();
}

void TfrmSoliSupri::dbeCdTipoSupKeyPress(TObject*, QChar& Key) {
  codeKeyFilter(Key);
}

void TfrmSoliSupri::dbeCdFornecedBeneChange(TObject*) {
  clearWhileEditing(cdsSoliSupriNMFANTFORN);
}

void TfrmSoliSupri::dbeCdFornecedBeneExit(TObject*) {
  Vd_Fornecedor(false);
}

void TfrmSoliSupri::dbeCdFornecedBeneKeyPress(TObject*, QChar& Key) {
  codeKeyFilter(Key);
}

void TfrmSoliSupri::dbeCdClienteChange(TObject*) {
  clearWhileEditing(cdsSoliSupriNMFANTCLIE);
}

void TfrmSoliSupri::dbeCdClienteExit(TObject*) {
  Vd_Cliente();
}

// In every state: the description belongs to the number shown.
void TfrmSoliSupri::dbeCdPropostaChange(TObject*) {
  dbeNmProposta->SetText({});
}

// Each exit with a number present asks the application server again while the request is being
// edited, even if the number did not change.
void TfrmSoliSupri::dbeCdPropostaExit(TObject*) {
  Vd_Proposta();
}

// Checks this date by itself, in any dataset state; it is not compared with the date in depAteUti.
void TfrmSoliSupri::depDeUtiExit(TObject*) {
  depDeUti->CheckValidDate();
}

void TfrmSoliSupri::depAteUtiExit(TObject*) {
  depAteUti->CheckValidDate();
}
