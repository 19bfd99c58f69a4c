/*
 * Carries the screen's requests to the application server and puts the answers into the caller's
 * client datasets. A read replaces a dataset's content with the returned packet; a write sends the
 * pending change log, then merges it on success or undoes changes on failure. Calls go through
 * server(), which first hands the current operator to the connection. Only the confirm keeps
 * something from one call to the next: unanswered_ holds the key and the changes of a confirm that
 * got no answer, so that a repeat can be recognised.
 */
#include "screen/SoliSupriServer.h"

#include <QUuid>

#include "host/services/Ambiente.h"
#include "host/services/Consiste.h"
#include "host/services/Showavi.h"

namespace {

const QString kServerName = QStringLiteral("Rqm00500.rdmSoliSupri");

// The type must match exactly. Without the test, value<RecordPacket>() would turn a foreign
// payload into a default packet, and the dataset would be filled from it as if the server had
// answered.
RecordPacket packetOf(const QVariant& payload) {
  if (payload.metaType() != QMetaType::fromType<RecordPacket>())
    throw Exception(QStringLiteral("O servidor de aplicação não devolveu um pacote de registros."));
  return payload.value<RecordPacket>();
}

// An unchanged dataset gives a null variant, not an empty packet; changesOf relies on this to tell
// the two cases apart.
QVariant pendingDelta(TClientDataSet& dataSet) {
  return dataSet.ChangeCount() > 0 ? QVariant::fromValue(dataSet.Delta()) : QVariant();
}

// Merging turns the stored changes into the dataset's base state, so the next pendingDelta does
// not send them again.
void mergeIfLogged(TClientDataSet& dataSet) {
  if (dataSet.LogChanges) dataSet.MergeChangeLog();
}

}  // namespace

TSoliSupriServer::TSoliSupriServer(TForm* mainForm) : mainForm_(mainForm) {
  netSoliSupri.ServerName = kServerName;
  netSoliSupri.Host = QStringLiteral("127.0.0.1");
  netSoliSupri.ThrowException = false;
  // The handler captures this, which holds because the class can be neither copied nor assigned.
  netSoliSupri.BeforeConnect = [this](TNetConnection& connection) {
    netSoliSupriBeforeConnect(connection);
  };
}

void TSoliSupriServer::Conecta() {
  identify();
  netSoliSupri.Open();
}

void TSoliSupriServer::netSoliSupriBeforeConnect(TNetConnection& connection) {
  // Read at each connect, replacing the Host set in the constructor, so the settings in force at
  // that moment count.
  connection.Host = Ambiente::WebURL();
  connection.Port = Ambiente::WebPort();
}

// The connection signs the operator in by itself, when it opens and again when the session
// ended; the module never sees it.
void TSoliSupriServer::identify() {
  netSoliSupri.Operator = Ambiente::Operador();
  // An empty password does not overwrite the one the connection already holds.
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
  // The check runs before SetData: when it or packetOf throws, the dataset keeps its former rows.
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
  // Both deltas travel by reference, so the key is worked out before the first send, from the
  // changes as the datasets hold them.
  QVariant deltaSoli = pendingDelta(cdsSoliSupri);
  QVariant deltaItens = pendingDelta(cdsItens);
  const QString confirmKey = confirmKeyFor(deltaSoli, deltaItens);
  const auto send = [&] {
    return server().Call(QStringLiteral("ConfirmaSoli"),
                         {TRemoteArg::ByRef(deltaSoli), TRemoteArg::ByRef(deltaItens), confirmKey});
  };
  QVariant result;
  try {
    // Only a missing answer is tried again, and once. A second NoAnswer, like any other failure of
    // the first send, leaves for the outer handler.
    try {
      result = send();
    } catch (const rqm::net::NoAnswer&) {
      result = send();  // the same key: stored already, the server gives the first answer
    }
  } catch (...) {
    // The undo must come before keepUnanswered, which records what is still pending. With a
    // changed request and two new lines, the record is "null" plus the lines' packet; a next
    // confirm of just those lines matches it and reuses the key.
    cdsSoliSupri.CancelUpdates();
    keepUnanswered(confirmKey, cdsSoliSupri, cdsItens);
    throw;
  }
  // Reset before the check, because the check throws on a refusal and a refusal is an answer too.
  unanswered_.reset();
  try {
    const QString key = Consiste::CheckResultServ(result, true, 14).toString();
    mergeIfLogged(cdsSoliSupri);
    mergeIfLogged(cdsItens);
    return key;
  } catch (...) {
    // The lines stay pending for another attempt, which gets a new key since unanswered_ is
    // already empty.
    cdsSoliSupri.CancelUpdates();
    throw;
  }
}

QString TSoliSupriServer::confirmKeyFor(const QVariant& deltaSoli,
                                        const QVariant& deltaItens) const {
  if (unanswered_ && unanswered_->changes == changesOf(deltaSoli, deltaItens))
    return unanswered_->key;
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// What is left pending after the clean-up (the request's changes undone) is what the next
// confirm sends when the operator changes nothing more.
void TSoliSupriServer::keepUnanswered(const QString& key, TClientDataSet& cdsSoliSupri,
                                      TClientDataSet& cdsItens) {
  unanswered_ = Unanswered{key, changesOf(pendingDelta(cdsSoliSupri), pendingDelta(cdsItens))};
}

// Gives one text for both deltas, request first. The "null" line keeps each in its place: a change
// in the request alone and the same change in the lines alone give different texts.
QByteArray TSoliSupriServer::changesOf(const QVariant& deltaSoli, const QVariant& deltaItens) {
  QByteArray changes;
  for (const QVariant* delta : {&deltaSoli, &deltaItens}) {
    changes += delta->isNull() ? QByteArrayLiteral("null") : delta->value<RecordPacket>().toJson();
    changes += '\n';
  }
  return changes;
}

QString TSoliSupriServer::EnviaEmail(const QString& CdFiliSoli, const QString& NrSoliSupri,
                                     const QString& CdFornBenef, const QString& IdSituSoliSup,
                                     const QString& CdOperSoli) {
  rqm::BusyAnimation busy(mainForm_);
  // An answer that cannot be read as text becomes an empty string, which btnEmailClick reports as
  // not sent.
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

// "00010000000123" gives branch "0001" and number "0000000123". A key of four characters or fewer
// leaves the number empty, and anything past the fourteenth character is dropped.
void TSoliSupriServer::splitKey(const QString& key, QString& branch, QString& number) {
  branch = key.left(4);
  number = key.mid(4, 10);
}
