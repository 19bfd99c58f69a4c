// A stand-in package for the shell's tests: the three entries of a module package, a list
// screen filled from the application server, and a filter dialog shown modally on the screen's
// first activation, as the real module's screen does.
#include "host/forms/TApplication.h"
#include "host/forms/TCheckBox.h"
#include "host/forms/TfrmFiltroPadrao.h"
#include "host/forms/TfrmPadrao.h"
#include "host/net/TNetConnection.h"
#include "host/services/Ambiente.h"
#include "host/services/Consiste.h"
#include "host/services/Screen.h"
#include "host/services/Showavi.h"

namespace {

// IniProc creates the list screen once and shows it. The screen's first activation runs the filter
// modally and, when that ends in mrOk, one remote call fills the client data set behind the grid.
// The screen keeps the filter form, so its check boxes still hold the choices when fetch reads
// them after the dialog has gone.
class frmFiltroDemo : public TfrmFiltroPadrao {
 public:
  frmFiltroDemo() : TfrmFiltroPadrao(QStringLiteral("frmFiltroDemo")) {
    using namespace rqm::layout;
    SetCaption(QStringLiteral("Filtro de demonstração"));
    lblCodTela->SetCaption(QStringLiteral("TST00501"));
    Declare(lblSituacao, QStringLiteral("lblSituacao"), grbFiltroPadrao, At{0, 0},
            Label{QStringLiteral("Situações")}, Bold);
    Declare(chkPendente, QStringLiteral("chkPendente"), grbFiltroPadrao, At{1, 0},
            Label{QStringLiteral("Pendente")});
    Declare(chkAprovada, QStringLiteral("chkAprovada"), grbFiltroPadrao, At{1, 1},
            Label{QStringLiteral("Aprovada")});
    // Both boxes start checked, so a dialog confirmed untouched sends "_P_A".
    chkPendente->SetChecked(true);
    chkAprovada->SetChecked(true);
  }
  TLabel* lblSituacao;
  TCheckBox* chkPendente;
  TCheckBox* chkAprovada;
};

class frmListaDemo : public TfrmPadrao {
 public:
  frmListaDemo() : TfrmPadrao(QStringLiteral("frmListaDemo")) {
    SetCaption(QStringLiteral("Solicitações (demonstração)"));
    lblCodTela->SetCaption(QStringLiteral("TST00500"));
    cdsLista = CreateDataSet(QStringLiteral("cdsLista"));
    dtsPadrao->SetDataSet(cdsLista);
    connection.ServerName = QStringLiteral("Rqm00500.rdmSoliSupri");
    Bind(OnActivate, &frmListaDemo::FormActivate);
  }

  void FormActivate(TObject*) {
    if (!firstActivation) return;
    // Cleared before the modal dialog runs, so an activation raised while it is open or as it
    // closes returns at once instead of asking again.
    firstActivation = false;
    pgcPadrao->SetActivePage(tshFolhaDados);
    pgcPadraoChange(pgcPadrao);
    if (!filtro) filtro = rqm::createForm<frmFiltroDemo>();
    if (filtro->ShowModal() == mrOk) fetch();
  }

  // Reads the check boxes through filtro, which must exist by now; FormActivate creates it before
  // calling here.
  void fetch() {
    connection.Host = Ambiente::WebURL();
    connection.Port = Ambiente::WebPort();
    connection.Operator = Ambiente::Operador();
    // Each checked box appends its mark: chkAprovada alone gives "_A", and neither gives an empty
    // string.
    QString situations;
    if (filtro->chkPendente->Checked()) situations += QStringLiteral("_P");
    if (filtro->chkAprovada->Checked()) situations += QStringLiteral("_A");
    // These stay empty, but they are passed by reference and so need named variables that outlive
    // the call.
    QString types, suppliers;
    rqm::BusyAnimation busy;
    const QVariant result = connection.AppServer().Call(
        QStringLiteral("GetFiltroSoliSupri"),
        {TRemoteArg::ByRef(types), TRemoteArg::ByRef(suppliers), TRemoteArg::ByRef(situations),
         QDateTime(), QDateTime(), Ambiente::Operador()});
    const RecordPacket packet = Consiste::CheckResultServ(result, true, 0).value<RecordPacket>();
    // The fields come from the packet itself and must be added before CreateDataSet. With the set
    // already active, a call skips this and only replaces the data.
    if (!cdsLista->Active()) {
      for (const rqm::FieldDef& field : packet.fields)
        cdsLista->AddField(field.name, field.type, field.size);
      cdsLista->CreateDataSet();
      // A name the packet does not carry gets no column.
      for (const char* name : {"CDFILISOLI", "NRSOLISUPRI", "IDSITUSOLISUP", "NMTIPOSUPRI",
                               "BENEFICIARIO", "VRAPROVADOSUP"})
        if (cdsLista->FindField(QString::fromLatin1(name)))
          dbgPadrao->AddColumn(QString::fromLatin1(name));
    }
    cdsLista->SetData(packet);
  }

  TClientDataSet* cdsLista;
  TNetConnection connection;
  std::unique_ptr<frmFiltroDemo> filtro;
  bool firstActivation = true;
};

frmListaDemo* screen = nullptr;

}  // namespace

extern "C" {
__attribute__((visibility("default"))) void Initialize() {}
__attribute__((visibility("default"))) void Finalize() {
  // Only the pointer is cleared, the form is not deleted here; the next IniProc creates a new
  // screen.
  screen = nullptr;
}
__attribute__((visibility("default"))) void IniProc() {
  rqm::HourGlass hourGlass;
  if (!screen) {
    // Scoped to the creation, so it has ended before Show, which can lead to the modal filter.
    rqm::BusyAnimation busy;
    screen = Application().CreateForm<frmListaDemo>();
  }
  screen->Show();
}
}
