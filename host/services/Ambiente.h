// The operator environment: who is logged in, the processing branch and dates, the branch
// mode, the application server's address, the masks; filled by the shell from its settings.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace Ambiente {

struct Settings {
  QString operador;
  QString nomeOperador;
  // The operator's password for signing in to the application server. Never read from the INI
  // file; empty: the connection takes RQM_PASSWORD or RQM_PASSWORD_FILE.
  QString senha;
  QString filiProc;
  QDate dataProc;                        // processing date; invalid: today
  QHash<QString, QDate> dataProcFilial;  // processing dates of other branches
  bool moduFili = false;
  QString webURL = QStringLiteral("127.0.0.1");
  int webPort = 0;
  QString productMask;                  // DBPict(0); empty: no mask
  QHash<QString, QString> personMasks;  // person type -> mask, overriding PictPess's own
};

void Configure(const Settings& settings);
const Settings& Current();
// Reads the settings from an INI file, group [Ambiente]: Operador, NomeOperador, FiliProc,
// DataProc (yyyy-MM-dd), ModuFili (true/false), WebURL, WebPort, MascaraProduto, and the groups
// [DataProc] (branch=yyyy-MM-dd) and [MascaraPessoa] (type=mask). Missing keys keep defaults.
// A mask holds ';', which starts a comment in an INI file: write it in double quotes,
// MascaraProduto="99.99.999;0;_".
Settings LoadSettings(const QString& iniFile);

QString Operador();
QString NomeOperador();
QString Senha();
QString FiliProc();
// The processing date of `filial` (midnight); a branch without a date of its own has the
// processing date.
QDateTime DataProc(const QString& filial);
bool ModuFili();
QString WebURL();
int WebPort();
// Edit mask of a picture kind; kind 0 is the product code. Other kinds have none.
QString DBPict(int kind);

// The host's local copy of reference tables: the shell (or host/db) installs the refresh.
using LocalCacheRefresh = std::function<void(const QStringList& tables)>;
void SetLocalCacheRefresh(LocalCacheRefresh refresh);
// Refreshes the local copy of `tables`; without an installed refresh there is no local copy
// and nothing to do.
void AtualizaLocalCache(const QStringList& tables);

}  // namespace Ambiente
