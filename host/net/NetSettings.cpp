#include "host/net/NetSettings.h"

#include <QFile>
#include <QFileDevice>

namespace rqm::net {

namespace {

int positiveFromEnvironment(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

}  // namespace

QString tokenFromEnvironment() {
  if (qEnvironmentVariableIsSet("RQM_APPSERVER_TOKEN"))
    return qEnvironmentVariable("RQM_APPSERVER_TOKEN").trimmed();
  const QString path = qEnvironmentVariable("RQM_APPSERVER_TOKEN_FILE");
  if (path.isEmpty()) return {};
  QFile file(path);
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther;
  if ((file.permissions() & others) != 0)
    throw Exception(
        QStringLiteral("O arquivo do token %1 não pode ser lido por outros usuários.").arg(path));
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Não foi possível ler o arquivo do token %1.").arg(path));
  return QString::fromUtf8(file.readLine()).trimmed();
}

int connectTimeoutFromEnvironment(int fallback) {
  return positiveFromEnvironment("RQM_NET_CONNECT_TIMEOUT_MS", fallback);
}

int readTimeoutFromEnvironment(int fallback) {
  return positiveFromEnvironment("RQM_NET_READ_TIMEOUT_MS", fallback);
}

}  // namespace rqm::net
