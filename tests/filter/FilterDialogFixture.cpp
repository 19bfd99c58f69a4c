#include "tests/filter/FilterDialogFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "appserver/PacketLayouts.h"
#include "host/db/dtmDBGeral.h"
#include "host/forms/OptionSetStore.h"
#include "host/forms/TApplication.h"
#include "host/net/HttpRpcTransport.h"
#include "host/services/Ambiente.h"
#include "screen/Cli_Rqm00500.h"
#include "screen/TfrmSoliSupri.h"

namespace rqm::test {

namespace {

// The HTTP channel, noting the parameters of every list fetch on its way.
class RecordingTransport : public net::RpcTransport {
 public:
  RecordingTransport(const net::TransportSettings& settings,
                     std::shared_ptr<QList<QJsonArray>> fetches)
      : http_(settings), fetches_(std::move(fetches)) {}
  QByteArray post(const QByteArray& body, const QString& operatorCode) override {
    const QJsonObject call = QJsonDocument::fromJson(body).object();
    if (call.value("method").toString() == "GetFiltroSoliSupri")
      fetches_->append(call.value("params").toArray());
    return http_.post(body, operatorCode);
  }
  void probe() override { http_.probe(); }

 private:
  net::HttpRpcTransport http_;
  std::shared_ptr<QList<QJsonArray>> fetches_;
};

}  // namespace

FilterDialogTest::FilterDialogTest(QDate processingDate) {
  Ambiente::Settings settings;
  settings.operador = "ADMIN";
  settings.nomeOperador = "Administrador";
  settings.filiProc = "0001";
  settings.dataProc = processingDate;
  settings.webURL = "127.0.0.1";
  settings.webPort = server.port();
  Ambiente::Configure(settings);
  dtmDBGeral::OpenShared(server.options().databaseUrl);
  OptionSetStore::setPathOverride(dir_.filePath("option-sets.json"));

  server.addRequest("0001", "0000000001", "P", "ADMIN", "F0001", "001", "2026-12-10");
  server.addRequest("0001", "0000000002", "L", "ADMIN", "F0003", "002", "2026-12-01");
  server.addRequest("0001", "0000000003", "C", "ADMIN", "F0002", "001", "2026-11-25");
  server.addRequest("0001", "0000000004", "P", "ADMIN", "F0002", "003", "2026-10-01");

  Cli_Rqm00501::Initialization();
  frmSoliSupri = Application().CreateForm<TfrmSoliSupri>();
  if (!frmSoliSupri->cdsSoliSupri) {
    // Until the screen declares its request list, the fields the server sends stand for it.
    frmSoliSupri->cdsSoliSupri = frmSoliSupri->CreateDataSet("cdsSoliSupri");
    for (const FieldDef& field : appserver::requestFields())
      frmSoliSupri->cdsSoliSupri->AddField(field.name, field.type, field.size);
    frmSoliSupri->cdsSoliSupri->CreateDataSet();
  }
  frmSoliSupri->Remote.netSoliSupri.Transport = [fetches =
                                                     fetches_](const net::TransportSettings& s) {
    return std::make_unique<RecordingTransport>(s, fetches);
  };
  // The screen connected at its creation; the recording channel takes over from here.
  frmSoliSupri->Remote.netSoliSupri.Close();
  frmSoliSupri->Remote.netSoliSupri.Open();
}

FilterDialogTest::~FilterDialogTest() {
  if (frmFiltroSoliSupri) Application().DestroyForm(frmFiltroSoliSupri);
  if (frmSoliSupri) Application().DestroyForm(frmSoliSupri);
  frmFiltroSoliSupri = nullptr;
  frmSoliSupri = nullptr;
  Cli_Rqm00501::Finalization();
  OptionSetStore::setPathOverride({});
  dtmDBGeral::CloseShared();
  Ambiente::Configure({});
}

void FilterDialogTest::openFilter(const std::function<void(TfrmFiltroSoliSupri&)>& drive) {
  ui.driveModal("frmFiltroSoliSupri",
                [drive](TForm& form) { drive(static_cast<TfrmFiltroSoliSupri&>(form)); });
  CriaFiltroSoliSupri();
}

void FilterDialogTest::confirmFilter() {
  openFilter([](TfrmFiltroSoliSupri& dialog) { EXPECT_TRUE(dialog.sbtConfirma->UserClick()); });
}

QStringList FilterDialogTest::listedRequests() const {
  QStringList keys;
  TClientDataSet& list = *frmSoliSupri->cdsSoliSupri;
  for (int row = 0; row < list.RecordCount(); ++row)
    list.ReadRecord(row, [&] {
      keys.append(list.FieldByName("CDFILISOLI")->AsString() + "/" +
                  list.FieldByName("NRSOLISUPRI")->AsString());
    });
  keys.sort();
  return keys;
}

QString wireDate(const QJsonValue& value) {
  return value.isNull() ? QStringLiteral("null") : value.toString().left(10);
}

}  // namespace rqm::test
