// The two record sets of the screen and its connection, driven by tests as the screen would.
#pragma once

#include "appserver/module/PacketLayouts.h"
#include "support/Failure.h"
#include "support/TestServer.h"

namespace rqm::testing {

class ClientScreen {
 public:
  // `port`: another server instance over the same database; 0: the test server's.
  ClientScreen(const TestServer& server, const QString& operatorCode, int port = 0)
      : connection(server.connect(operatorCode)), operatorCode_(operatorCode) {
    if (port) connection->Port = port;
    RecordPacket requestShape, itemShape;
    requestShape.fields = appserver::requestFields();
    itemShape.fields = appserver::itemFields();
    loadInto(requests, requestShape);
    loadInto(items, itemShape);
  }

  QVariant call(const QString& method, const QList<TRemoteArg>& args) {
    return connection->AppServer().Call(method, args);
  }

  // Lists every request the operator may see.
  void list() {
    QString a, b, c;
    const Envelope e = envelope(call(
        "GetFiltroSoliSupri", {TRemoteArg::ByRef(a), TRemoteArg::ByRef(b), TRemoteArg::ByRef(c),
                               QDateTime(), QDateTime(), operatorCode_}));
    if (!e.ok) fail(e.message.toStdString());
    requests.SetData(e.payload.value<RecordPacket>());
  }
  bool locate(const QString& branch, const QString& number) {
    return requests.Locate({"CDFILISOLI", "NRSOLISUPRI"}, {branch, number}, true);
  }
  void loadItems(const QString& branch, const QString& number) {
    const Envelope e = envelope(call("getItens", {branch, number}));
    if (!e.ok) fail(e.message.toStdString());
    items.SetData(e.payload.value<RecordPacket>());
  }

  // ConfirmaSoli with the pending changes of both sets (null when none).
  Envelope confirm() {
    deltaRequests = requests.ChangeCount() > 0 ? QVariant::fromValue(requests.Delta()) : QVariant();
    deltaItems = items.ChangeCount() > 0 ? QVariant::fromValue(items.Delta()) : QVariant();
    return envelope(
        call("ConfirmaSoli", {TRemoteArg::ByRef(deltaRequests), TRemoteArg::ByRef(deltaItems)}));
  }
  Envelope sendRequests() { return envelope(call("SetSoliSupri", {requests.Delta()})); }
  Envelope sendItems() { return envelope(call("SetItens", {items.Delta()})); }

  // Starts a new request of branch 0001 for supplier F0001, as the screen fills one.
  void newRequest(const QString& branch = "0001", const QString& supplier = "F0001") {
    requests.Append();
    set(requests, "CDFILISOLI", branch);
    set(requests, "CDFILAPROVSOLI", "0002");
    set(requests, "IDSITUSOLISUP", "P");
    set(requests, "CDTIPOSUPRI", "001");
    set(requests, "CDOPERSOLI", operatorCode_);
    set(requests, "CDFORNBENEF", supplier);
    set(requests, "IDFATURASOLISUP", "N");
    set(requests, "IDREEMBSOLISUPR", "N");
    set(requests, "IDTPRECSOLISUPR", "P");
    requests.FieldByName("VRAPROVADOSUP")->SetAsFloat(0);
    requests.FieldByName("DTINIUTILIZASUP")
        ->SetAsDateTime(QDateTime(QDate(2026, 12, 20), QTime(0, 0)));
    requests.Post();
  }
  // A new line; its request key is the current request's (a new request's number is empty).
  void newLine(const QString& branch, const QString& number, const QString& product,
               double quantity, double value) {
    items.Append();
    set(items, "CDFILISOLI", branch);
    set(items, "NRSOLISUPRI", number);
    set(items, "CDPRODSOLISUP", product);
    items.FieldByName("QTPRODSOLISUP")->SetAsFloat(quantity);
    items.FieldByName("VRITEMSOLISUP")->SetAsFloat(value);
    items.FieldByName("VRTOTAL")->SetAsFloat(quantity * value);
    set(items, "IDREEMBVRPROD", "N");
    items.Post();
  }
  static void set(TClientDataSet& dataSet, const char* field, const QString& value) {
    dataSet.FieldByName(field)->SetAsString(value);
  }

  TClientDataSet requests{"cdsSoliSupri"};
  TClientDataSet items{"cdsItens"};
  QVariant deltaRequests, deltaItems;
  std::unique_ptr<TNetConnection> connection;

 private:
  QString operatorCode_;
};

}  // namespace rqm::testing
