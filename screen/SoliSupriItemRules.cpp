// The rules a line must meet when it is stored or deleted, and the line total.
#include "screen/TfrmSoliSupri.h"

void TfrmSoliSupri::cdsItensBeforePost(TClientDataSet&) {
  const bool inserting = cdsItens->State() == TDataSetState::dsInsert;
  if (inserting) {
    Vd_Produto(true);
    cdsItensCDFILISOLI->SetAsString(cdsSoliSupriCDFILISOLI->AsString());
    cdsItensNRSOLISUPRI->SetAsString(cdsSoliSupriNRSOLISUPRI->AsString());
  } else if (cdsItensCDARVPROD->AsString() != codeBeforeEdit_) {
    // A code typed into a stored line that is stored without leaving its cell is not checked
    // yet: unchecked, the line would keep the old product under the new code.
    Vd_Produto(true);
  }
  // A line being edited keeps its limit while it keeps its product.
  if (inserting || cdsItensCDPRODSOLISUP->AsString() != productBeforeEdit_) {
    qryValorItem.Close();
    qryValorItem.ParamByName(QStringLiteral("P_CDPRODUTO"))
        ->SetAsString(cdsItensCDPRODSOLISUP->AsString());
    qryValorItem.Open();
    cdsItensVRLIMITESOLISUP->SetAsFloat(
        qryValorItem.IsEmpty()
            ? 0.0
            : qryValorItem.FieldByName(QStringLiteral("VRLIMITEPROD"))->AsFloat());
  }

  const double item = cdsItensVRITEMSOLISUP->AsFloat();
  const double limit = cdsItensVRLIMITESOLISUP->AsFloat();  // 0: the product has no limit
  if (item < 0) refuseAt(cdsItensVRITEMSOLISUP, QStringLiteral("VrItem_M_Zero"));
  if (limit > 0 && limit < item) refuseAt(cdsItensVRITEMSOLISUP, QStringLiteral("ValorItem_Maior"));
  if (cdsItensQTPRODSOLISUP->AsFloat() < 0)
    refuseAt(cdsItensQTPRODSOLISUP, QStringLiteral("Quantidade_maior"));
  // The line being inserted is not counted yet, but the set is no longer empty.
  if (cdsItens->RecordCount() != 0 && cdsItensCDPRODSOLISUP->AsString().isEmpty())
    refuseAt(cdsItensCDPRODSOLISUP, QStringLiteral("prod_deve"));
  if (!cdsItens->IsEmpty() &&
      (cdsItensQTPRODSOLISUP->IsNull() || cdsItensQTPRODSOLISUP->AsFloat() == 0))
    refuseAt(cdsItensQTPRODSOLISUP, QStringLiteral("quantidade_deve"));
  if (!cdsItens->IsEmpty() && cdsItensVRITEMSOLISUP->IsNull())
    refuseAt(cdsItensVRITEMSOLISUP, QStringLiteral("valor_item_deve"));
}

void TfrmSoliSupri::cdsItensQTPRODSOLISUPChange(TField& Sender) {
  TClientDataSet& lines = Sender.DataSet();
  const TDataSetState state = lines.State();
  if (state != TDataSetState::dsInsert && state != TDataSetState::dsEdit) return;
  const double quantity = lines.FieldByName(QStringLiteral("QTPRODSOLISUP"))->AsFloat();
  const double item = lines.FieldByName(QStringLiteral("VRITEMSOLISUP"))->AsFloat();
  lines.FieldByName(QStringLiteral("VRTOTAL"))->SetAsFloat(quantity * item);
}

void TfrmSoliSupri::cdsItensVRITEMSOLISUPChange(TField& Sender) {
  cdsItensQTPRODSOLISUPChange(Sender);
}

void TfrmSoliSupri::cdsItensBeforeDelete(TClientDataSet&) {
  const QString situacao = cdsSoliSupriIDSITUSOLISUP->AsString();
  if (situacao == QLatin1String("P")) {
    if (boFocoGrid && cdsItens->RecordCount() == 1) Refuse(QStringLiteral("Excl_Itens"));
  } else if (situacao == QLatin1String("L")) {
    Refuse(QStringLiteral("Excl_erro_L"));
  } else if (situacao == QLatin1String("C")) {
    Refuse(QStringLiteral("Excl_erro_C"));
  }
}

// Sends the deletion at once, with every other unsent line change; a refusal undoes them all
// (TSoliSupriServer::SetItens) and reaches the caller.
void TfrmSoliSupri::cdsItensAfterDelete(TClientDataSet&) {
  if (cdsItens->ChangeCount() <= 0) return;
  Remote.SetItens(*cdsItens);
}
