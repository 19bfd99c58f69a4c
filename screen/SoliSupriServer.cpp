#include "screen/SoliSupriServer.h"

#include <QUuid>

#include "host/services/Ambiente.h"
#include "host/services/Consiste.h"
#include "host/services/Showavi.h"

namespace {

const QString kServerName = QStringLiteral("Rqm00500.rdmSoliSupri");

RecordPacket packetOf(const QVariant& payload) {
  if (payload.metaType() != QMetaType::fromType<RecordPacket>())
    throw Exception(QStringLiteral("O servidor de aplicação não devolveu um pacote de registros."));
  return payload.value<RecordPacket>();
}

QVariant pendingDelta(TClientDataSet& dataSet) {
  return dataSet.ChangeCount() > 0 ? QVariant::fromValue(dataSet.Delta()) : QVariant();
}

void mergeIfLogged(TClientDataSet& dataSet) {
  if (dataSet.LogChanges) dataSet.MergeChangeLog();
}

}  // namespace

TSoliSupriServer::TSoliSupriServer(TForm* mainForm) : mainForm_(mainForm) {
  netSoliSupri.ServerName = kServerName;
  netSoliSupri.Host = QStringLiteral("127.0.0.1");
  netSoliSupri.ThrowException = false;
  netSoliSupri.BeforeConnect = [this](TNetConnection& connection) {
    netSoliSupriBeforeConnect(connection);
  };
}

void TSoliSupriServer::Conecta() {
  identify();
  netSoliSupri.Open();
}

void TSoliSupriServer::netSoliSupriBeforeConnect(TNetConnection& connection) {
  connection.Host = Ambiente::WebURL();
  connection.Port = Ambiente::WebPort();
}

// The connection signs the operator in by itself, when it opens and again when the session
// ended; the module never sees it.
void TSoliSupriServer::identify() {
  netSoliSupri.Operator = Ambiente::Operador();
  if (!Ambiente::Senha().isEmpty()) netSoliSupri.Password = Ambiente::Senha();
}

TRemoteServer TSoliSupriServer::server() {
  identify();
  return netSoliSupri.AppServer();
}

void TSoliSupriServer::GetFiltroSoliSupri(QString& ListaTipoSup, QString& ListaFornBenef,
                                          QString& CodSituacao, const QDateTime& DataDe,
                                          const QDateTime& DataAte, const QString& Operador,
                                          TClientDataSet& cdsSoliSupri) {
  rqm::BusyAnimation busy(mainForm_);
  const QVariant result =
      server().Call(QStringLiteral("GetFiltroSoliSupri"),
                    {TRemoteArg::ByRef(ListaTipoSup), TRemoteArg::ByRef(ListaFornBenef),
                     TRemoteArg::ByRef(CodSituacao), DataDe, DataAte, Operador});
  cdsSoliSupri.SetData(packetOf(Consiste::CheckResultServ(result, true, 0)));
}

void TSoliSupriServer::getItens(const QString& CdFiliSoli, const QString& NrSoliSupri,
                                TClientDataSet& cdsItens) {
  const QVariant result = server().Call(QStringLiteral("getItens"), {CdFiliSoli, NrSoliSupri});
  cdsItens.SetData(packetOf(Consiste::CheckResultServ(result, true, 0)));
}

void TSoliSupriServer::SetSoliSupri(TClientDataSet& cdsSoliSupri) {
  rqm::BusyAnimation busy(mainForm_);
  try {
    const QVariant result =
        server().Call(QStringLiteral("SetSoliSupri"), {pendingDelta(cdsSoliSupri)});
    Consiste::CheckResultServ(result, true, 0);
    mergeIfLogged(cdsSoliSupri);
  } catch (...) {
    cdsSoliSupri.CancelUpdates();
    throw;
  }
}

QString TSoliSupriServer::ConfirmaSoli(TClientDataSet& cdsSoliSupri, TClientDataSet& cdsItens) {
  rqm::BusyAnimation busy(mainForm_);
  QVariant deltaSoli = pendingDelta(cdsSoliSupri);
  QVariant deltaItens = pendingDelta(cdsItens);
  // A key of this confirm's own: the server stores a confirm once per key, so the confirm can
  // be sent again when its answer was lost.
  const QString confirmKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
  const auto send = [&] {
    return server().Call(QStringLiteral("ConfirmaSoli"),
                         {TRemoteArg::ByRef(deltaSoli), TRemoteArg::ByRef(deltaItens), confirmKey});
  };
  try {
    QVariant result;
    try {
      result = send();
    } catch (const rqm::net::NoAnswer&) {
      result = send();
    }
    const QString key = Consiste::CheckResultServ(result, true, 14).toString();
    mergeIfLogged(cdsSoliSupri);
    mergeIfLogged(cdsItens);
    return key;
  } catch (...) {
    cdsSoliSupri.CancelUpdates();
    throw;
  }
}

QString TSoliSupriServer::EnviaEmail(const QString& CdFiliSoli, const QString& NrSoliSupri,
                                     const QString& CdFornBenef, const QString& IdSituSoliSup,
                                     const QString& CdOperSoli) {
  rqm::BusyAnimation busy(mainForm_);
  return server()
      .Call(QStringLiteral("EnviaEmail"),
            {CdFiliSoli, NrSoliSupri, CdFornBenef, IdSituSoliSup, CdOperSoli})
      .toString();
}

void TSoliSupriServer::getProposta(const QString& NrProposta, TClientDataSet& qryProposta) {
  const QVariant result = server().Call(QStringLiteral("getProposta"), {NrProposta});
  qryProposta.SetData(packetOf(Consiste::CheckResultServ(result, true, 0)));
}

void TSoliSupriServer::SetItens(TClientDataSet& cdsItens) {
  rqm::BusyAnimation busy(mainForm_);
  try {
    const QVariant result = server().Call(QStringLiteral("SetItens"), {pendingDelta(cdsItens)});
    Consiste::CheckResultServ(result, true, 0);
    mergeIfLogged(cdsItens);
  } catch (...) {
    cdsItens.CancelUpdates();
    throw;
  }
}

void TSoliSupriServer::splitKey(const QString& key, QString& branch, QString& number) {
  branch = key.left(4);
  number = key.mid(4, 10);
}
