/*
 * Resets the request table to four known rows and scripts the filter dialog over the real HTTP
 * channel, noting what each list fetch asked for. SetUp fills the table before the dialog opens.
 * openFilter registers a step for the modal dialog and then shows it; that step first puts a
 * channel that records and forwards under the screen's connection. The channel and the fixture
 * share one list, so fetches() tells what the screen sent and listedRequests() what it shows
 * afterwards.
 */
#include "tests/filter/FilterDialogFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "host/net/HttpRpcTransport.h"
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
    // Parameters are noted before the call is forwarded, so a fetch that then fails counts too. A
    // body that is no JSON object parses to an empty one and adds nothing.
    const QJsonObject call = QJsonDocument::fromJson(body).object();
    if (call.value("method").toString() == "GetFiltroSoliSupri")
      fetches_->append(call.value("params").toArray());
    return http_.post(body, operatorCode);
  }
  void probe() override { http_.probe(); }
  QByteArray signIn(const QByteArray& body) override { return http_.signIn(body); }
  void setSession(const QString& session) override { http_.setSession(session); }

 private:
  net::HttpRpcTransport http_;
  std::shared_ptr<QList<QJsonArray>> fetches_;
};

}  // namespace

void FilterDialogTest::SetUp() {
  harness::ScreenTest::SetUp();
  // A skip or fatal failure in the base SetUp returns only from that method, so this one has to
  // stop by itself before it touches the database.
  if (IsSkipped() || HasFatalFailure()) return;
  environment.dataProc = processingDate_;
  applyEnvironment();
  database().exec("DELETE FROM ITEMSOLISUPRI");
  database().exec("DELETE FROM SOLISUPRI");
  // With the default processing date the dialog starts at 18/11/2026 to 18/12/2026: an unchanged
  // confirm lists the first three and leaves out the one of 01/10/2026.
  addRequest("0000000001", "P", "F0001", "001", "2026-12-10");
  addRequest("0000000002", "L", "F0003", "002", "2026-12-01");
  addRequest("0000000003", "C", "F0002", "001", "2026-11-25");
  addRequest("0000000004", "P", "F0002", "003", "2026-10-01");
}

void FilterDialogTest::addRequest(const QString& number, const QString& situation,
                                  const QString& supplier, const QString& type,
                                  const QString& day) {
  const QDateTime at(QDate::fromString(day, Qt::ISODate), QTime(9, 0));
  // SQLite has no date type, so the value goes in as ISO text such as 2026-12-10T09:00:00; another
  // dialect gets the date-time itself.
  const QVariant date = database().dialect() == db::Dialect::Sqlite
                            ? QVariant(at.toString(Qt::ISODate))
                            : QVariant(at);
  database().exec(
      "INSERT INTO SOLISUPRI (CDFILISOLI, NRSOLISUPRI, IDSITUSOLISUP, CDOPERSOLI, CDFORNBENEF,"
      " CDTIPOSUPRI, DTSOLISUPRI, CDFILAPROVSOLI, VRAPROVADOSUP)"
      " VALUES ('0001', ?, ?, 'ADMIN', ?, ?, ?, '0002', 100)",
      {number, situation, supplier, type, date});
}

void FilterDialogTest::tapScreenConnection() {
  if (tapped_ || !screen()) return;
  tapped_ = true;
  TNetConnection& connection = screenConnection();
  connection.Transport = [fetches = fetches_](const net::TransportSettings& s) {
    return std::make_unique<RecordingTransport>(s, fetches);
  };
  connection.Close();  // the next call opens it again, on the recording channel
}

void FilterDialogTest::openFilter(const std::function<void(TfrmFiltroSoliSupri&)>& drive) {
  // The step is registered before the dialog is shown, because it has to run while the modal
  // dialog is open. `drive` is captured by copy.
  ui.driveModal("frmFiltroSoliSupri", [this, drive](TForm& form) {
    tapScreenConnection();
    drive(static_cast<TfrmFiltroSoliSupri&>(form));
  });
  if (!screen())
    openScreen();
  else
    EXPECT_TRUE(screen()->sbtFiltro->UserClick());
}

void FilterDialogTest::confirmFilter() {
  openFilter([](TfrmFiltroSoliSupri& dialog) { EXPECT_TRUE(dialog.sbtConfirma->UserClick()); });
}

QStringList FilterDialogTest::listedRequests() const {
  QStringList keys;
  TClientDataSet& list = *screen()->cdsSoliSupri;
  for (int row = 0; row < list.RecordCount(); ++row)
    list.ReadRecord(row, [&] {
      keys.append(list.FieldByName("CDFILISOLI")->AsString() + "/" +
                  list.FieldByName("NRSOLISUPRI")->AsString());
    });
  keys.sort();
  return keys;
}

TNetConnection& FilterDialogTest::screenConnection() const {
  return screen()->Remote.netSoliSupri;
}

QString wireDate(const QJsonValue& value) {
  // A parameter that is absent or not a string gives an empty text, so it is not mistaken for an
  // explicit null.
  return value.isNull() ? QStringLiteral("null") : value.toString().left(10);
}

}  // namespace rqm::test
