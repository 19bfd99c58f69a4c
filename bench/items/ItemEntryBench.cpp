// Entering and storing one item line in the grid of a request that already has N lines, as an
// operator does it: a new row, the product code, the quantity and the value typed, the grid left
// (which stores the line through the product check, the limit lookup and the store rules). The
// lines are in memory; the product and limit lookups run on the SQLite demo database. Storing a
// line sends nothing to the server. Compare N = 2 with N = 200: the line count should not show.
#include <benchmark/benchmark.h>

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <memory>

#include "appserver/AppServer.h"
#include "db/Schema.h"
#include "filter/Cli_Rqm00501.h"
#include "host/db/dtmDBGeral.h"
#include "host/forms/TApplication.h"
#include "host/services/Ambiente.h"
#include "host/services/ScriptedUserInterface.h"
#include "screen/Cli_Rqm00500.h"
#include "screen/TfrmSoliSupri.h"

namespace {

// The screen on the pending demo request 0001/0000000001, raised by the signed-in ADMIN.
class Session {
 public:
  Session() {
    QLoggingCategory::setFilterRules(QStringLiteral("rqm.appserver.info=false"));
    ui_.onFailure = [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    ui_.whenShownModal(QStringLiteral("frmFiltroSoliSupri"), [](TForm& dialog) { dialog.Close(); });
    const QString url = rqm::schema::prepareDemoDatabase(dir_.filePath(QStringLiteral("rqm.db")));
    dtmDBGeral::OpenShared(url);
    rqm::appserver::ServerOptions options;
    options.databaseUrl = url;
    options.port = 0;
    options.workerThreads = 2;
    options.mail.spoolDir = dir_.filePath(QStringLiteral("spool"));
    server_ = std::make_unique<rqm::appserver::AppServer>(options);
    server_->start();
    Ambiente::Settings settings;
    settings.operador = QStringLiteral("ADMIN");
    settings.senha = QStringLiteral("admin-demo");  // the demo database's password of ADMIN
    settings.webPort = server_->port();
    Ambiente::Configure(settings);
    CriaSoliSupri();
    form = frmSoliSupri;
    QString types, suppliers, situations;
    form->Remote.GetFiltroSoliSupri(types, suppliers, situations, {}, {}, settings.operador,
                                    *form->cdsSoliSupri);
    form->cdsSoliSupri->Locate({QStringLiteral("CDFILISOLI"), QStringLiteral("NRSOLISUPRI")},
                               {QStringLiteral("0001"), QStringLiteral("0000000001")}, true);
    form->pgcPadrao->UserSelectPage(form->tshFormulario);
    twoLines_ = form->cdsItens->Data();
  }
  ~Session() {
    // The package's state as a fresh load has it, for the next session of this process.
    Application().DestroyAllForms();
    frmSoliSupri = nullptr;
    frmFiltroSoliSupri = nullptr;
    boIdCriado = boCreate = boActivate = boInsert = boEntraGrid = false;
    server_.reset();
    dtmDBGeral::CloseShared();
  }

  // The request's two lines and as many more, of products outside the group, as make `count`.
  void loadLines(int count) {
    RecordPacket packet = twoLines_;
    const int product = packet.fieldIndex(QStringLiteral("CDPRODSOLISUP"));
    const int tree = packet.fieldIndex(QStringLiteral("CDARVPROD"));
    const rqm::Row model = packet.rows.first();
    for (int i = int(packet.rows.size()); i < count; ++i) {
      QVariantList values = model.values(packet.fields);
      values[product] = QStringLiteral("9%1").arg(i, 9, 10, QLatin1Char('0'));
      values[tree] = QStringLiteral("9%1").arg(i, 6, 10, QLatin1Char('0'));
      packet.rows.append(rqm::Row::fromValues(packet.fields, values));
    }
    form->cdsItens->SetData(packet);
  }

  TfrmSoliSupri* form = nullptr;
  rqm::ScriptedUserInterface& ui() { return ui_; }

 private:
  QTemporaryDir dir_;
  rqm::ScriptedUserInterface ui_;
  rqm::UserInterfaceScope scope_{ui_};
  std::unique_ptr<rqm::appserver::AppServer> server_;
  RecordPacket twoLines_;
};

void enterAndStoreALine(benchmark::State& state) {
  Session session;
  TfrmSoliSupri& f = *session.form;
  const int lines = int(state.range(0));
  session.loadLines(lines);
  TDBGrid& grid = *f.dbgItensSol;
  for (auto _ : state) {
    grid.UserAppendRow();
    grid.UserSelectColumn(0);
    grid.UserType(QStringLiteral("0101003"));
    grid.UserSelectColumn(3);
    grid.UserType(QStringLiteral("2"));
    grid.UserSelectColumn(4);
    grid.UserType(QStringLiteral("100"));
    f.mmoObservacao->UserFocus();  // leaving the grid stores the line
    state.PauseTiming();
    if (f.cdsItens->RecordCount() != lines + 1) state.SkipWithError("the line was not stored");
    f.cdsItens->CancelUpdates();
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
}
BENCHMARK(enterAndStoreALine)->Arg(2)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
