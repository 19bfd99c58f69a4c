// The list refreshed with the filter's current criteria, and the e-mail notice.
#include "filter/TfrmFiltroSoliSupri.h"
#include "host/services/Ambiente.h"
#include "host/services/Consiste.h"
#include "host/services/Showavi.h"
#include "host/services/UserInterface.h"
#include "screen/TfrmSoliSupri.h"

namespace {

const QString kMailSent = QStringLiteral("OK");

}  // namespace

void TfrmSoliSupri::sbtVerificarClick(TObject*) {
  rqm::BusyAnimation busy;
  const QString branch = cdsSoliSupriCDFILISOLI->AsString();
  const QString number = cdsSoliSupriNRSOLISUPRI->AsString();

  // The dialog's criteria as it holds them, confirmed or not; none before it was ever shown.
  TCriteriosFiltro criterios;
  if (frmFiltroSoliSupri) criterios = frmFiltroSoliSupri->Criterios();
  buscaSolicitacoes(criterios);
  if (frmFiltroSoliSupri) frmFiltroSoliSupri->TomaTextos(criterios);
  cdsSoliSupri->Locate({QStringLiteral("CDFILISOLI"), QStringLiteral("NRSOLISUPRI")},
                       {branch, number}, true);
}

void TfrmSoliSupri::buscaSolicitacoes(TCriteriosFiltro& criterios) {
  Remote.GetFiltroSoliSupri(criterios.ListaTipoSup, criterios.ListaFornBenef, criterios.CodSituacao,
                            criterios.DataDe, criterios.DataAte, Ambiente::Operador(),
                            *cdsSoliSupri);
}

void TfrmSoliSupri::btnEmailClick(TObject*) {
  // The call shows the busy animation and hides it before any answer is shown.
  const QString answer =
      Remote.EnviaEmail(cdsSoliSupriCDFILISOLI->AsString(), cdsSoliSupriNRSOLISUPRI->AsString(),
                        cdsSoliSupriCDFORNBENEF->AsString(), cdsSoliSupriIDSITUSOLISUP->AsString(),
                        cdsSoliSupriCDOPERSOLI->AsString());
  if (answer == kMailSent) {
    rqm::userInterface().showMessage(Msg(QStringLiteral("Enviada")), mtInformation, mbOK);
    return;
  }
  // A server that gives no reason still must not look as if it had sent the notice.
  Consiste::MensErro(Consiste::EmptyString(answer)
                         ? QStringLiteral("O servidor de aplicação não enviou o e-mail.")
                         : answer,
                     true);
}
