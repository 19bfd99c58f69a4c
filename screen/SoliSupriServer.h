// The screen's side of the application server: the connection netSoliSupri and the seven remote
// methods of "Rqm00500.rdmSoliSupri", each with its result check, its use of the answer and its
// clean-up when it fails.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "host/data/TClientDataSet.h"
#include "host/net/TNetConnection.h"

class TForm;

class TSoliSupriServer {
 public:
  // `mainForm`: the host's main form, over which the busy animation shows.
  explicit TSoliSupriServer(TForm* mainForm = nullptr);
  TSoliSupriServer(const TSoliSupriServer&) = delete;
  TSoliSupriServer& operator=(const TSoliSupriServer&) = delete;

  TNetConnection netSoliSupri;

  // Opens the connection once, at screen creation; a server that cannot be reached then is
  // tried again by the first call.
  void Conecta();
  void netSoliSupriBeforeConnect(TNetConnection& connection);

  // Every method shows the busy animation where the screen's table of remote methods says so
  // (all but getItens and getProposta), unless the caller already shows it, and hides what it
  // showed on every way out. A failure - the server's refusal (reported, then EAbort) or a
  // failed call (rqm::net::RemoteCallError) - runs the method's clean-up and passes on.

  // The three texts come back as the server leaves them; the request packet replaces the
  // content of cdsSoliSupri.
  void GetFiltroSoliSupri(QString& ListaTipoSup, QString& ListaFornBenef, QString& CodSituacao,
                          const QDateTime& DataDe, const QDateTime& DataAte,
                          const QString& Operador, TClientDataSet& cdsSoliSupri);
  void getItens(const QString& CdFiliSoli, const QString& NrSoliSupri, TClientDataSet& cdsItens);
  // Sends the pending changes of cdsSoliSupri (a deletion); refused: they are all undone.
  void SetSoliSupri(TClientDataSet& cdsSoliSupri);
  // Sends both change logs (null when a set has no change) and returns the stored request's
  // 14-character key; refused: the pending changes of cdsSoliSupri are undone, those of
  // cdsItens stay. The confirm carries a key of the changes it sends (see confirmKeyFor).
  QString ConfirmaSoli(TClientDataSet& cdsSoliSupri, TClientDataSet& cdsItens);
  // Not checked: "OK" means sent, any other text is the reason it was not.
  QString EnviaEmail(const QString& CdFiliSoli, const QString& NrSoliSupri,
                     const QString& CdFornBenef, const QString& IdSituSoliSup,
                     const QString& CdOperSoli);
  void getProposta(const QString& NrProposta, TClientDataSet& qryProposta);
  // Sends the pending changes of cdsItens (a deletion); refused: they are all undone.
  void SetItens(TClientDataSet& cdsItens);

  // The branch is the key's first four characters (as many as there are), the number what
  // follows, possibly empty.
  static void splitKey(const QString& key, QString& branch, QString& number);

 private:
  TRemoteServer server();
  void identify();

  // The server stores a keyed confirm once and answers a repeat of its key with the first
  // answer. A confirm whose answer never came (lost twice, or a transport failure) may have been
  // stored: its key stays with the changes it left pending, and the next confirm of exactly
  // those changes sends it again, so that they are not stored twice. Any answer heard - stored
  // or refused - ends the key; changes that differ get a new one.
  QString confirmKeyFor(const QVariant& deltaSoli, const QVariant& deltaItens) const;
  void keepUnanswered(const QString& key, TClientDataSet& cdsSoliSupri, TClientDataSet& cdsItens);
  static QByteArray changesOf(const QVariant& deltaSoli, const QVariant& deltaItens);
  struct Unanswered {
    QString key;
    QByteArray changes;
  };
  std::optional<Unanswered> unanswered_;

  TForm* mainForm_;
};
