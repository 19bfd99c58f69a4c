// The list refreshed with the filter's current criteria, and the e-mail notice.
#include "filter/Cli_Rqm00501.h"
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

  QString tipos, fornecedores, situacoes;
  QDateTime de, ate;
  // The dialog's criteria as it holds them, confirmed or not; none before it was ever shown.
  if (frmFiltroSoliSupri) {
    TfrmFiltroSoliSupri& f = *frmFiltroSoliSupri;
    tipos = f.ListaTipoSup;
    fornecedores = f.ListaFornBenef;
    situacoes = f.CodSituacao;
    de = f.depDeSol->GetDate();
    ate = f.depAteSol->GetDate();
  }
  Remote.GetFiltroSoliSupri(tipos, fornecedores, situacoes, de, ate, Ambiente::Operador(),
                            *cdsSoliSupri);
  // The texts come back as the server left them, and replace the dialog's.
  if (frmFiltroSoliSupri) {
    frmFiltroSoliSupri->ListaTipoSup = tipos;
    frmFiltroSoliSupri->ListaFornBenef = fornecedores;
    frmFiltroSoliSupri->CodSituacao = situacoes;
  }
  cdsSoliSupri->Locate({QStringLiteral("CDFILISOLI"), QStringLiteral("NRSOLISUPRI")},
                       {branch, number}, true);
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
