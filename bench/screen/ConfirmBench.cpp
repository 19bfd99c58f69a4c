// The confirm of a new request with 20 lines through the screen, from the click to the stored
// request current again in the refreshed list, beside the remote calls that confirm makes,
// measured bare on the same connection kind: what is left is the screen's own share (checks,
// lookups, record sets, enabling).
//
// The application server runs in this process on loopback over a SQLite database with the
// demo's reference data, 20 more products and 200 stored requests. The calls one confirm makes
// are recorded from the server's call log and printed once.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cstdio>
#include <functional>

#include "bench/Smoke.h"
#include "filter/Cli_Rqm00501.h"
#include "filter/TfrmFiltroSoliSupri.h"
#include "host/db/dtmDBGeral.h"
#include "host/forms/TApplication.h"
#include "host/services/Ambiente.h"
#include "host/services/ScriptedUserInterface.h"
#include "screen/Cli_Rqm00500.h"
#include "screen/TfrmSoliSupri.h"
#include "support/TestServer.h"

namespace {

using rqm::testing::TestServer;

constexpr int kLines = 20;
const int kStoredRequests = rqm::bench::sized(200, 5);

QString productCode(int n) {
  return QStringLiteral("B%1").arg(n, 9, 10, QLatin1Char('0'));
}

TestServer& server() {
  static TestServer* instance = [] {
    auto* s = new TestServer(rqm::testing::Storage::Sqlite,
                             [](rqm::appserver::ServerOptions& o) { o.keepAliveSeconds = 30; });
    s->db().transaction();
    for (int n = 1; n <= kLines; ++n) {
      const QString code = productCode(n);
      s->exec(
          "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, NMPRODUTO, SGUNIDADE) VALUES (?, ?, ?, "
          "'UN')",
          {code, QStringLiteral("09%1").arg(n, 5, 10, QLatin1Char('0')), "Produto " + code});
      s->exec(
          "INSERT INTO PRSUBGRPROD (CDPRODUTO, CDGRUPPROD, CDSUBGRPROD) VALUES (?, '0010', "
          "'0001')",
          {code});
      s->exec(
          "INSERT INTO PRODTIPOSUPRI (CDTIPOSUPRI, CDPRODUTO, VRLIMITEPROD) VALUES ('001', ?, "
          "1000)",
          {code});
    }
    for (int n = 1; n <= kStoredRequests; ++n) {
      const QString number = QString::number(n).rightJustified(10, QLatin1Char('0'));
      s->addRequest("0002", number, "P", "ANA", "F0001");
      s->addItem("0002", number, "0000000001", 1, 10);
    }
    s->exec("INSERT INTO SEQSOLISUPRI (CDFILISOLI, NRULTSOLI) VALUES ('0001', 0)");
    s->db().commit();
    return s;
  }();
  return *instance;
}

// The calls the server answers while `body` runs, in order, from its log of one line per call
// on standard error (logfmt: "... method=<name> ... ms=<n> ..."), and the milliseconds the
// server spent on each ("<name> <n>"). Standard error goes to a file meanwhile.
struct RecordedCalls {
  QStringList methods;
  QStringList times;
};
RecordedCalls recordCalls(const std::function<void()>& body) {
  QTemporaryFile log;
  if (!log.open()) return {};
  QLoggingCategory::setFilterRules(QStringLiteral("rqm.appserver.info=true"));
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(log.handle(), STDERR_FILENO);
  body();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  QLoggingCategory::setFilterRules(QStringLiteral("rqm.appserver.info=false"));
  log.seek(0);
  static const QRegularExpression call(QStringLiteral("method=(\\S+).* ms=(\\d+)"));
  RecordedCalls recorded;
  for (const QByteArray& line : log.readAll().split('\n')) {
    const QRegularExpressionMatch m = call.match(QString::fromUtf8(line));
    if (!m.hasMatch()) continue;
    recorded.methods.append(m.captured(1));
    recorded.times.append(m.captured(1) + u' ' + m.captured(2));
  }
  return recorded;
}

// The screen, signed in as ANA and showing the list, with a person's scripted answers.
struct Session {
  rqm::ScriptedUserInterface ui;
  rqm::UserInterfaceScope scope{ui};
  TfrmSoliSupri* f = nullptr;

  Session() {
    ui.onFailure = [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    Ambiente::Settings s;
    s.operador = QStringLiteral("ANA");
    s.nomeOperador = QStringLiteral("Ana Paula Souza");
    s.senha = TestServer::password(s.operador);
    s.webPort = server().port();
    Ambiente::Configure(s);
    dtmDBGeral::OpenShared(server().options().databaseUrl);
    // The filter opens with the screen: its defaults, all dates up to today.
    ui.whenShownModal(QStringLiteral("frmFiltroSoliSupri"), [](TForm& form) {
      auto& dialog = static_cast<TfrmFiltroSoliSupri&>(form);
      dialog.depDeSol->UserReplaceText(QStringLiteral("01/01/2000"));
      dialog.sbtConfirma->UserClick();
    });
    CriaSoliSupri();
    f = frmSoliSupri;
  }
  ~Session() {
    Application().DestroyAllForms();
    frmSoliSupri = nullptr;
    frmFiltroSoliSupri = nullptr;
    boIdCriado = false;
    dtmDBGeral::CloseShared();
  }

  void leaveWith(TEdit* edit, const QString& text) {
    edit->UserReplaceText(text);
    f->mmoObservacao->UserFocus();
  }
  // A new request, its header typed and its 20 lines stored locally, ready to confirm.
  void prepareNewRequest() {
    f->sbtIncluir->UserClick();
    leaveWith(f->dbeCdFiliSolicitante, QStringLiteral("1"));
    leaveWith(f->dbeCdTipoSup, QStringLiteral("1"));
    leaveWith(f->dbeCdFornecedBene, QStringLiteral("12345678000195"));
    // The type brings its products as default lines (the demo's three and the 20 above); the
    // request's lines are the 20 typed below.
    f->cdsItens->EmptyDataSet();
    for (int n = 1; n <= kLines; ++n) {
      f->cdsItens->Append();
      f->cdsItensCDPRODSOLISUP->SetAsString(productCode(n));
      f->cdsItensCDARVPROD->SetAsString(QStringLiteral("09%1").arg(n, 5, 10, QLatin1Char('0')));
      f->cdsItensNMPRODUTO->SetAsString(QStringLiteral("Produto ") + productCode(n));
      f->cdsItensSGUNIDADE->SetAsString(QStringLiteral("UN"));
      f->cdsItensQTPRODSOLISUP->SetAsFloat(n);
      f->cdsItensVRLIMITESOLISUP->SetAsFloat(1000);
      f->cdsItensVRITEMSOLISUP->SetAsFloat(10);
      f->cdsItensVRTOTAL->SetAsFloat(10.0 * n);
      f->cdsItens->Post();
    }
  }
  // The confirmed request goes from the database, so that every confirm meets the same list.
  static void forgetConfirmed() {
    server().exec("DELETE FROM ITEMSOLISUPRI WHERE CDFILISOLI = '0001'");
    server().exec("DELETE FROM SOLISUPRI WHERE CDFILISOLI = '0001'");
  }
};

void BM_ConfirmThroughTheScreen(benchmark::State& state) {
  Session session;
  TfrmSoliSupri& f = *session.f;
  for (auto _ : state) {
    session.prepareNewRequest();
    QElapsedTimer clock;
    clock.start();
    f.sbtConfirmar->UserClick();
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    if (f.cdsSoliSupri->State() != TDataSetState::dsBrowse ||
        f.cdsSoliSupriCDFILISOLI->AsString() != QLatin1String("0001") ||
        f.cdsItens->RecordCount() != kLines) {
      state.SkipWithError("the confirm did not store the request");
      break;
    }
    Session::forgetConfirmed();
  }
}

// The same calls, in the same order, with the screen's own deltas, on a connection of their own.
void BM_ItsRemoteCallsBare(benchmark::State& state) {
  QVariant deltaSoli, deltaItens;
  QStringList calls;
  {
    Session session;
    session.prepareNewRequest();
    TfrmSoliSupri& f = *session.f;
    f.cdsSoliSupri->Post();
    deltaSoli = QVariant::fromValue(f.cdsSoliSupri->Delta());
    deltaItens = QVariant::fromValue(f.cdsItens->Delta());
    f.cdsItens->CancelUpdates();
    f.cdsSoliSupri->CancelUpdates();
    // The call sequence of one confirm through the screen.
    session.prepareNewRequest();
    const RecordedCalls recorded = recordCalls([&] { f.sbtConfirmar->UserClick(); });
    calls = recorded.methods;
    std::fprintf(stderr, "calls of one confirm (server ms): %s\n",
                 qPrintable(recorded.times.join(QStringLiteral(", "))));
    Session::forgetConfirmed();
  }
  auto connection = server().connect(QStringLiteral("ANA"));
  connection->Open();
  const TRemoteServer remote = connection->AppServer();
  for (auto _ : state) {
    QString key;
    QElapsedTimer clock;
    clock.start();
    for (const QString& method : calls) {
      if (method == QLatin1String("ConfirmaSoli")) {
        QVariant soli = deltaSoli, itens = deltaItens;
        const QVariant result =
            remote.Call(method, {TRemoteArg::ByRef(soli), TRemoteArg::ByRef(itens)});
        key = result.toMap().value(QStringLiteral("payload")).toString();
      } else if (method == QLatin1String("GetFiltroSoliSupri")) {
        QString a, b, c;
        benchmark::DoNotOptimize(
            remote.Call(method, {TRemoteArg::ByRef(a), TRemoteArg::ByRef(b), TRemoteArg::ByRef(c),
                                 QDateTime(), QDateTime(), QStringLiteral("ANA")}));
      } else if (method == QLatin1String("getItens")) {
        benchmark::DoNotOptimize(remote.Call(method, {key.left(4), key.mid(4)}));
      } else {
        state.SkipWithError(qPrintable(QStringLiteral("unexpected call ") + method));
      }
    }
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    if (key.size() != 14) {
      state.SkipWithError("the bare confirm did not store the request");
      break;
    }
    Session::forgetConfirmed();
  }
}

BENCHMARK(BM_ConfirmThroughTheScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(rqm::bench::repetitions(5))
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ItsRemoteCallsBare)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(rqm::bench::repetitions(5))
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  server();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
