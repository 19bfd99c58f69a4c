/*
 * Reads connection defaults from environment variables afresh on each call. The two secrets share
 * one lookup, a variable first and then a file, and the two timeouts share another that falls back
 * to the number the caller passes.
 */
#include "host/net/NetSettings.h"

#include <QFile>
#include <QFileDevice>

namespace rqm::net {

namespace {

int positiveFromEnvironment(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  // Unset, non-numeric, zero and negative values all give the fallback: "0" or "abc" with a
  // fallback of 5000 yields 5000.
  return ok && value > 0 ? value : fallback;
}

}  // namespace

namespace {

QString secretFromEnvironment(const char* variable, const char* fileVariable, const QString& what) {
  // A variable that is set but empty still wins: the file is not consulted and the result is
  // empty.
  if (qEnvironmentVariableIsSet(variable)) return qEnvironmentVariable(variable).trimmed();
  const QString path = qEnvironmentVariable(fileVariable);
  if (path.isEmpty()) return {};
  QFile file(path);
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther;
  // Checked before the file is opened: mode 0640 is refused, 0600 passes.
  if ((file.permissions() & others) != 0)
    throw Exception(
        QStringLiteral("O arquivo %1 %2 não pode ser lido por outros usuários.").arg(what, path));
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Não foi possível ler o arquivo %1 %2.").arg(what, path));
  return QString::fromUtf8(file.readLine()).trimmed();
}

}  // namespace

QString tokenFromEnvironment() {
  return secretFromEnvironment("RQM_APPSERVER_TOKEN", "RQM_APPSERVER_TOKEN_FILE",
                               QStringLiteral("do token"));
}

QString passwordFromEnvironment() {
  return secretFromEnvironment("RQM_PASSWORD", "RQM_PASSWORD_FILE", QStringLiteral("da senha"));
}

QString callerAddressFromEnvironment() {
  return qEnvironmentVariable("RQM_CALLER_ADDRESS");
}

int connectTimeoutFromEnvironment(int fallback) {
  return positiveFromEnvironment("RQM_NET_CONNECT_TIMEOUT_MS", fallback);
}

int readTimeoutFromEnvironment(int fallback) {
  return positiveFromEnvironment("RQM_NET_READ_TIMEOUT_MS", fallback);
}

}  // namespace rqm::net
