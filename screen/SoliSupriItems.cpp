// Entering item lines: the grid's columns, the product check and search, the default lines.
#include <utility>

#include "host/services/Consiste.h"
#include "host/services/Pesquisa.h"
#include "screen/TfrmSoliSupri.h"

namespace {

const QString kCdArvProd = QStringLiteral("CDARVPROD");
const QString kCdProdSoliSup = QStringLiteral("CDPRODSOLISUP");
const QString kReimbursement = QStringLiteral("IDREEMBVRPROD");

bool isEntryColumn(const QString& fieldName) {
  return fieldName == kCdArvProd || fieldName == QLatin1String("QTPRODSOLISUP") ||
         fieldName == QLatin1String("VRITEMSOLISUP");
}

// The lines' packet with the reimbursement flag the copy declares: lines of a new request come
// from no server packet and lack it.
RecordPacket withReimbursementFlag(RecordPacket packet) {
  if (packet.fieldIndex(kReimbursement) >= 0) return packet;
  const rqm::FieldDefs before = packet.fields;
  packet.fields.append(rqm::FieldDef{kReimbursement, TFieldType::ftString, 1});
  for (rqm::Row& row : packet.rows) {
    QVariantList values = row.values(before);
    values.append(QVariant());
    row = rqm::Row::fromValues(packet.fields, values);
  }
  return packet;
}

// Runs `step`; on any failure the focus goes back to the code cell first.
template <typename Step>
void withCodeCellOnFailure(TField* code, Step step) {
  try {
    step();
  } catch (...) {
    code->FocusControl();
    throw;
  }
}

}  // namespace

bool TfrmSoliSupri::itemLineOpen() const {
  const TDataSetState state = cdsItens->State();
  return state == TDataSetState::dsInsert || state == TDataSetState::dsEdit;
}

void TfrmSoliSupri::refuseAt(TField* field, const QString& key) {
  field->FocusControl();
  Refuse(key);
}

void TfrmSoliSupri::takeWorkingCopy() {
  if (!cdsItensJCad->Active()) cdsItensJCad->CreateDataSet();
  cdsItensJCad->SetData(withReimbursementFlag(cdsItens->Data()));
}

bool TfrmSoliSupri::inWorkingCopy(const QString& product, const QString& treeCode) {
  return cdsItensJCad->Active() &&
         cdsItensJCad->Locate({kCdProdSoliSup, kCdArvProd}, {product, treeCode}, true);
}

void TfrmSoliSupri::dbgItensSolColEnter(TObject*) {
  TDBGridOptions options = dbgItensSol->Options();
  const int column = dbgItensSol->SelectedIndex();
  const bool entry = column >= 0 && column < dbgItensSol->ColumnCount() &&
                     isEntryColumn(dbgItensSol->Columns(column).FieldName);
  options.setFlag(dgEditing, entry);
  dbgItensSol->SetOptions(options);
}

void TfrmSoliSupri::dbgItensSolColExit(TObject*) {
  const int column = dbgItensSol->SelectedIndex();
  if (column < 0 || column >= dbgItensSol->ColumnCount()) return;
  if (dbgItensSol->Columns(column).FieldName != kCdArvProd) return;
  if (!cdsItensCDARVPROD->AsString().isEmpty()) Vd_Produto(false);
}

void TfrmSoliSupri::Vd_Produto(bool required) {
  if (!itemLineOpen()) return;
  withCodeCellOnFailure(cdsItensCDARVPROD, [&] {
    const QString typed = cdsItensCDARVPROD->AsString();
    if (typed.isEmpty() && required) Refuse(QStringLiteral("CDPRODINF"));

    qryProduto.Close();
    qryProduto.ParamByName(QStringLiteral("P_CDPRODUTO"))->SetAsString(typed);
    qryProduto.ParamByName(QStringLiteral("P_TCDPRODUTO"))->SetAsString(QString());
    qryProduto.Open();
    if (qryProduto.IsEmpty()) {
      cdsItensNMPRODUTO->Clear();
      Refuse(QStringLiteral("Produto_cad"));
    }
    const QString product = qryProduto.FieldByName(QStringLiteral("CDPRODUTO"))->AsString();
    const QString treeCode = qryProduto.FieldByName(kCdArvProd)->AsString();
    const QString name = qryProduto.FieldByName(QStringLiteral("NMPRODUTO"))->AsString();
    const QString unit = qryProduto.FieldByName(QStringLiteral("SGUNIDADE"))->AsString();

    // The product was typed by its tree code, so the found tree code always equals the typed
    // one: whether the line changes product is told by the product code alone. A line without
    // a product yet keeps what was typed into it.
    const QString current = cdsItensCDPRODSOLISUP->AsString();
    const bool changesProduct = !current.isEmpty() && product != current;

    if (cdsItens->State() == TDataSetState::dsInsert) {
      if (inWorkingCopy(product, treeCode)) {
        cdsItensCDARVPROD->SetAsString(treeCode);
        cdsItensNMPRODUTO->SetAsString(name);
        Refuse(QStringLiteral("Produto_ja_cad"));
      }
    } else if (changesProduct && product != productBeforeEdit_ &&
               inWorkingCopy(product, treeCode)) {
      // The copy holds this line as it was before the edit: its own product is no duplicate.
      cdsItensNMPRODUTO->SetAsString(name);
      Refuse(QStringLiteral("Produto_ja_cad"));
    }

    if (changesProduct) {
      for (TField* value :
           {cdsItensQTPRODSOLISUP, cdsItensVRLIMITESOLISUP, cdsItensVRITEMSOLISUP, cdsItensVRTOTAL})
        value->SetAsFloat(0);
    }
    cdsItensCDPRODSOLISUP->SetAsString(product);
    cdsItensNMPRODUTO->SetAsString(name);
    cdsItensSGUNIDADE->SetAsString(unit);
  });
}

void TfrmSoliSupri::copyItemRow() {
  const auto column = [this](const char* name) {
    return qryInsereItens.FieldByName(QLatin1String(name));
  };
  cdsItensCDPRODSOLISUP->SetAsString(column("CDPRODSOLISUP")->AsString());
  cdsItensCDARVPROD->SetAsString(column("CDARVPROD")->AsString());
  cdsItensNMPRODUTO->SetAsString(column("NMPRODUTO")->AsString());
  cdsItensQTPRODSOLISUP->SetAsFloat(column("QTPRODSOLISUP")->AsFloat());
  cdsItensNMFORNSOLISUP->SetAsString(column("NMFORNSOLISUP")->AsString());
  cdsItensVRLIMITESOLISUP->SetAsFloat(column("VRLIMITESOLISUP")->AsFloat());
  cdsItensVRITEMSOLISUP->SetAsFloat(column("VRLIMITESOLISUP")->AsFloat());
  cdsItensVRTOTAL->SetAsFloat(cdsItensVRITEMSOLISUP->AsFloat() * cdsItensQTPRODSOLISUP->AsFloat());
  cdsItensSGUNIDADE->SetAsString(column("SGUNIDADE")->AsString());
}

void TfrmSoliSupri::dbgItensSolEditButtonClick(TObject*) {
  if (dbgItensSol->SelectedField() != cdsItensCDARVPROD) return;
  withCodeCellOnFailure(cdsItensCDARVPROD, [&] {
    if (!itemLineOpen()) cdsItens->Edit();

    qryInsereItens.Close();
    qryInsereItens.ParamByName(QStringLiteral("P_CDTIPOSUPRI"))->SetAsString(dbeCdTipoSup->Text());
    qryInsereItens.Open();
    const QString caption =
        Msg(QStringLiteral("Produto")) + QLatin1Char('|') + Msg(QStringLiteral("Produto_Inf"));
    if (!Pesquisa::Pesquisar(&dtsInsereItens, caption)) return;

    const QString product = qryInsereItens.FieldByName(kCdProdSoliSup)->AsString();
    const QString treeCode = qryInsereItens.FieldByName(kCdArvProd)->AsString();
    // Picking the product the line has, or had when its edit began, is no duplicate.
    const bool otherProduct =
        product != cdsItensCDPRODSOLISUP->AsString() && treeCode != cdsItensCDARVPROD->AsString();
    const bool inserting = cdsItens->State() == TDataSetState::dsInsert;
    const bool testIt = inserting || (otherProduct && product != productBeforeEdit_);
    if (testIt && inWorkingCopy(product, treeCode)) Refuse(QStringLiteral("Produto_ja_cad"));
    copyItemRow();
  });
}

void TfrmSoliSupri::dbgItensSolExit(TObject*) {
  if (itemLineOpen()) cdsItens->Post();
}

void TfrmSoliSupri::cdsItensBeforeInsert(TClientDataSet&) {
  if (cdsSoliSupri->State() != TDataSetState::dsInsert) {
    Vd_Status();
    Vd_Acesso();
  }
  takeWorkingCopy();
}

void TfrmSoliSupri::cdsItensBeforeEdit(TClientDataSet& DataSet) {
  cdsItensBeforeInsert(DataSet);
  codeBeforeEdit_ = cdsItensCDARVPROD->AsString();
  productBeforeEdit_ = cdsItensCDPRODSOLISUP->AsString();
}

void TfrmSoliSupri::InsereItensPadrao() {
  if (!cdsItens->Active() || !cdsItens->IsEmpty()) return;
  qryInsereItens.Close();
  qryInsereItens.ParamByName(QStringLiteral("P_CDTIPOSUPRI"))->SetAsString(dbeCdTipoSup->Text());
  qryInsereItens.Open();
  if (qryInsereItens.IsEmpty()) return;

  // The default lines are stored without the store rules; the rules come back on every way
  // out, so a failure here cannot leave later lines unchecked.
  struct StoreRulesDetached {
    TClientDataSet& lines;
    TClientDataSet::Event rules = std::exchange(lines.BeforePost, {});
    ~StoreRulesDetached() { lines.BeforePost = std::move(rules); }
  } detached{*cdsItens};

  cdsItens->EmptyDataSet();
  qryInsereItens.Query.First();
  while (!qryInsereItens.GetEOF()) {
    cdsItens->Append();
    copyItemRow();
    cdsItens->Post();
    qryInsereItens.Next();
  }
}
