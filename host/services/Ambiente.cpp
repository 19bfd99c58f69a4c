/*
 * Keeps one process-wide Settings object that the accessors read. LoadSettings only builds and
 * returns a value; nothing changes until it is passed to Configure, which replaces the whole
 * object. The forms layer is given a callback that reads the operator from the same object. The
 * local cache refresh is held separately and survives a Configure.
 */
#include "host/services/Ambiente.h"

#include <QSettings>

#include "host/forms/HostContext.h"

namespace Ambiente {
namespace {
// A function-local static is built on first use, so code running during static initialization can
// already reach it.
Settings& current() {
  static Settings settings;
  return settings;
}
LocalCacheRefresh& cacheRefresh() {
  static LocalCacheRefresh refresh;
  return refresh;
}
// The forms layer keeps option sets per operator: it asks the environment who is logged in.
const bool providerInstalled = [] {
  // The lambda reads the operator when it is called, so it follows later changes to the settings.
  rqm::setCurrentOperatorProvider([] { return current().operador; });
  return true;
}();
}  // namespace

void Configure(const Settings& settings) {
  current() = settings;
  rqm::setCurrentOperatorProvider([] { return current().operador; });
}

// The reference is to the live object: its contents change with the next Configure.
const Settings& Current() {
  return current();
}

Settings LoadSettings(const QString& iniFile) {
  QSettings ini(iniFile, QSettings::IniFormat);
  Settings s;
  ini.beginGroup(QStringLiteral("Ambiente"));
  // The member's own default is passed as the fallback, so a missing file or key leaves it in
  // place.
  s.operador = ini.value(QStringLiteral("Operador"), s.operador).toString();
  s.nomeOperador = ini.value(QStringLiteral("NomeOperador"), s.nomeOperador).toString();
  s.filiProc = ini.value(QStringLiteral("FiliProc"), s.filiProc).toString();
  // A missing or unreadable date becomes an invalid QDate, which DataProc later takes as today.
  s.dataProc = QDate::fromString(ini.value(QStringLiteral("DataProc")).toString(), Qt::ISODate);
  s.moduFili = ini.value(QStringLiteral("ModuFili"), s.moduFili).toBool();
  s.webURL = ini.value(QStringLiteral("WebURL"), s.webURL).toString();
  s.webPort = ini.value(QStringLiteral("WebPort"), s.webPort).toInt();
  s.productMask = ini.value(QStringLiteral("MascaraProduto"), s.productMask).toString();
  // Groups nest in QSettings, so this one must be closed before [DataProc] is opened as a
  // top-level group.
  ini.endGroup();
  ini.beginGroup(QStringLiteral("DataProc"));
  for (const QString& key : ini.childKeys())
    s.dataProcFilial.insert(key, QDate::fromString(ini.value(key).toString(), Qt::ISODate));
  ini.endGroup();
  ini.beginGroup(QStringLiteral("MascaraPessoa"));
  for (const QString& key : ini.childKeys())
    s.personMasks.insert(key, ini.value(key).toString());
  ini.endGroup();
  return s;
}

QString Operador() {
  return current().operador;
}
QString NomeOperador() {
  return current().nomeOperador;
}
QString Senha() {
  return current().senha;
}
QString FiliProc() {
  return current().filiProc;
}

QDateTime DataProc(const QString& filial) {
  // An unknown branch and one stored with an unreadable date both give an invalid QDate here, and
  // both fall through to the general date, then to today.
  QDate date = current().dataProcFilial.value(filial);
  if (!date.isValid()) date = current().dataProc;
  if (!date.isValid()) date = QDate::currentDate();
  return QDateTime(date, QTime(0, 0));
}

bool ModuFili() {
  return current().moduFili;
}
QString WebURL() {
  return current().webURL;
}
int WebPort() {
  return current().webPort;
}

QString DBPict(int kind) {
  return kind == 0 ? current().productMask : QString();
}

void SetLocalCacheRefresh(LocalCacheRefresh refresh) {
  cacheRefresh() = std::move(refresh);
}

void AtualizaLocalCache(const QStringList& tables) {
  // An empty std::function tests false, so the call is skipped until a refresh is installed.
  if (cacheRefresh()) cacheRefresh()(tables);
}

}  // namespace Ambiente
