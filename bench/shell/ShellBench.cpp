// The desktop view's costs: the grid view paints only the rows it shows (one repaint of a
// 20,000-row list, against the model painting every row), and a remote call that waits off the
// user-interface thread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include "bench/Smoke.h"
#include "host/forms/TDBGrid.h"
#include "host/forms/TForm.h"
#include "host/net/TNetConnection.h"
#include "shell/FormView.h"
#include "shell/GridView.h"
#include "shell/OffThreadCalls.h"

namespace {

const int kRows = rqm::bench::sized(20000, 200);

class frmLista : public TForm {
 public:
  frmLista() : TForm(QStringLiteral("frmLista")) {
    cds = CreateDataSet(QStringLiteral("cds"));
    cds->AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 10, QStringLiteral("Código"));
    cds->AddField(QStringLiteral("NOME"), TFieldType::ftString, 40, QStringLiteral("Nome"));
    cds->AddField(QStringLiteral("VALOR"), TFieldType::ftFloat, 0, QStringLiteral("Valor"));
    cds->CreateDataSet();
    cds->LogChanges = false;
    for (int i = 0; i < kRows; ++i) {
      cds->Append();
      cds->FieldByName(QStringLiteral("CODIGO"))
          ->SetAsString(QString::number(i).rightJustified(10, '0'));
      cds->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Linha %1").arg(i));
      cds->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(i * 1.5);
      cds->Post();
    }
    cds->First();
    dts = CreateDataSource(QStringLiteral("dts"), cds);
    grid = Create<TDBGrid>(QStringLiteral("grid"));
    grid->SetAlign(TAlign::alClient);
    grid->SetDataSource(dts);
    for (const char* f : {"CODIGO", "NOME", "VALOR"})
      grid->AddColumn(QString::fromLatin1(f));
  }
  TClientDataSet* cds;
  TDataSource* dts;
  TDBGrid* grid;
};

struct Fixture {
  Fixture() {
    form = std::make_unique<frmLista>();
    view = std::make_unique<rqm::shell::FormView>(*form);
    view->resize(800, 600);
    view->show();
    QCoreApplication::processEvents();
    widget = dynamic_cast<rqm::shell::GridWidget*>(view->widgetOf(form->grid));
  }
  std::unique_ptr<frmLista> form;
  std::unique_ptr<rqm::shell::FormView> view;
  rqm::shell::GridWidget* widget = nullptr;
};

std::unique_ptr<Fixture> shared;

Fixture& fixture() {
  if (!shared) shared = std::make_unique<Fixture>();
  return *shared;
}

// What the view does on every repaint: the visible rows painted and replayed on a QPainter.
void BM_GridViewRepaint(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state)
    f.widget->viewport()->repaint();
  state.counters["rows"] = f.widget->lastPaintedRows();
}
BENCHMARK(BM_GridViewRepaint)->Unit(benchmark::kMicrosecond);

// The model painting all rows, without even replaying them.
void BM_ModelPaintsEveryRow(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state)
    f.form->grid->Paint();
  state.counters["rows"] = f.form->grid->RowCount();
}
BENCHMARK(BM_ModelPaintsEveryRow)->Unit(benchmark::kMillisecond);

// What waiting off the user-interface thread costs a call: an answer that is there at once,
// in place and through the shell's runner (a worker thread and a local event loop).
class InstantTransport : public rqm::net::RpcTransport {
 public:
  QByteArray post(const QByteArray&, const QString&) override {
    return R"({"jsonrpc":"2.0","result":{"value":"ok","out":[]}})";
  }
  void probe() override {}
  QByteArray signIn(const QByteArray&) override { return {}; }
  void setSession(const QString&) override {}
};

void callLoop(benchmark::State& state, bool offThread) {
  if (offThread) rqm::shell::installOffThreadCalls();
  TNetConnection connection;
  connection.ServerName = QStringLiteral("Rqm00500.rdmSoliSupri");
  connection.Transport = [](const rqm::net::TransportSettings&) {
    return std::make_unique<InstantTransport>();
  };
  for (auto _ : state)
    benchmark::DoNotOptimize(connection.AppServer().Call(QStringLiteral("getItens"), {}));
  rqm::shell::removeOffThreadCalls();
}
void BM_CallInPlace(benchmark::State& state) {
  callLoop(state, false);
}
void BM_CallOffThread(benchmark::State& state) {
  callLoop(state, true);
}
BENCHMARK(BM_CallInPlace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallOffThread)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  shared.reset();  // the widgets go before the application
  return 0;
}
