/*
 * Parses the configuration text into a list of entries in file order and answers lookups by
 * scanning that list. Repeated keys are not merged, so a lookup can give the last value or all of
 * them. Each entry keeps its line number for the message about an unknown key.
 */
#include "appserver/service/ConfigFile.h"

#include <QDir>
#include <QFile>

#include "host/data/Exceptions.h"

namespace rqm::appserver {

ConfigFile ConfigFile::read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("Cannot read the configuration file %1: %2.").arg(path, file.errorString()));
  return parse(file.readAll(), path);
}

ConfigFile ConfigFile::parse(const QByteArray& text, const QString& origin) {
  ConfigFile config;
  config.origin_ = origin;
  int number = 0;
  for (const QByteArray& raw : text.split('\n')) {
    // Counted before blank lines and comments are skipped, so the numbers match the file as an
    // editor shows it.
    ++number;
    // Trimming also removes the carriage return of a file with CRLF line ends.
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    // Only the first equals sign splits: "key = a=b" gives the value "a=b". A result of -1 (no
    // sign) or 0 (no key) is refused below, but an empty value is accepted.
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0)
      throw Exception(
          QStringLiteral("%1, line %2: expected \"key = value\".").arg(origin).arg(number));
    config.entries_.append({line.left(equals).trimmed(), line.mid(equals + 1).trimmed(), number});
  }
  return config;
}

bool ConfigFile::contains(const QString& key) const {
  for (const Entry& entry : entries_)
    if (entry.key == key) return true;
  return false;
}

// Gives a null string for a missing key; contains() tells that from a key with an empty value.
QString ConfigFile::value(const QString& key) const {
  QString found;
  for (const Entry& entry : entries_)
    if (entry.key == key) found = entry.value;
  return found;
}

QStringList ConfigFile::values(const QString& key) const {
  QStringList found;
  for (const Entry& entry : entries_)
    if (entry.key == key) found.append(entry.value);
  return found;
}

void ConfigFile::checkKeys(const QStringList& known) const {
  for (const Entry& entry : entries_)
    if (!known.contains(entry.key))
      throw Exception(QStringLiteral("%1, line %2: unknown setting \"%3\".")
                          .arg(origin_)
                          .arg(entry.line)
                          .arg(entry.key));
}

QString secretPath(const QString& setting) {
  static const QString prefix = QStringLiteral("credential:");
  if (!setting.startsWith(prefix)) return setting;
  const QString directory = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
  if (directory.isEmpty())
    throw Exception(QStringLiteral("%1 names a systemd credential, but the server was started "
                                   "without credentials (LoadCredential= in the unit).")
                        .arg(setting));
  // With the directory /run/creds, "credential:db" becomes /run/creds/db.
  return QDir(directory).filePath(setting.mid(prefix.size()));
}

}  // namespace rqm::appserver
