/*
 * Turns a database setting into its parts, writes them back as text, and fetches the password
 * separately. For server dialects, parse hands the text up to the first slash to parseAuthority
 * and keeps the rest as the path. A rejected setting goes through refuse, which throws with a
 * masked copy of it, so the code after a failed check can rely on that check.
 */
#include "host/db/DatabaseUrl.h"

#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>

#include "host/data/Exceptions.h"

namespace rqm::db {

namespace {

// The setting as it may be shown: a password written into it by mistake is masked.
QString withoutPassword(const QString& url) {
  static const QRegularExpression password(QStringLiteral("//([^/@:]*):[^/@]*@"));
  QString shown = url;
  return shown.replace(password, QStringLiteral("//\\1:***@"));
}

[[noreturn]] void refuse(const QString& url, const QString& why) {
  throw Exception(
      QStringLiteral("Invalid database setting \"%1\": %2.").arg(withoutPassword(url), why));
}

// "user@host:port" of a server URL; the user and the port are optional.
void parseAuthority(const QString& url, const QString& authority, DatabaseUrl& result) {
  QString hostPort = authority;
  const qsizetype at = authority.lastIndexOf(u'@');
  if (at >= 0) {
    result.user = authority.left(at);
    hostPort = authority.mid(at + 1);
    if (result.user.contains(u':'))
      refuse(url, QStringLiteral("a password may not be written in the setting; "
                                 "set RQM_DB_PASSWORD or RQM_DB_PASSWORD_FILE instead"));
    if (result.user.isEmpty()) refuse(url, QStringLiteral("the user name before \"@\" is empty"));
  }
  const qsizetype colon = hostPort.lastIndexOf(u':');
  if (colon >= 0) {
    bool ok = false;
    const int port = hostPort.mid(colon + 1).toInt(&ok);
    // Zero is refused because DatabaseUrl uses it for the driver's default port; "srv:" fails too,
    // as an empty text is no number.
    if (!ok || port <= 0 || port > 65535)
      refuse(url, QStringLiteral("the port must be a number from 1 to 65535"));
    result.port = port;
    hostPort = hostPort.left(colon);
  }
  if (hostPort.isEmpty()) refuse(url, QStringLiteral("the server is missing"));
  result.host = hostPort;
}

}  // namespace

QString dialectName(Dialect dialect) {
  switch (dialect) {
    case Dialect::Sqlite:
      return QStringLiteral("sqlite");
    case Dialect::InterBase:
      return QStringLiteral("interbase");
    case Dialect::MsSql:
      return QStringLiteral("mssql");
    case Dialect::Oracle:
      return QStringLiteral("oracle");
  }
  return {};
}

DatabaseUrl DatabaseUrl::parse(const QString& text) {
  const QString url = text.trimmed();
  const qsizetype colon = url.indexOf(u':');
  // Covers both a missing colon (-1) and an empty scheme (0).
  if (colon <= 0)
    refuse(url, QStringLiteral("it must start with sqlite:, interbase:, mssql: or oracle:"));
  const QString scheme = url.left(colon).toLower();
  const QString rest = url.mid(colon + 1);

  DatabaseUrl result;
  if (scheme == u"sqlite") {
    result.dialect = Dialect::Sqlite;
    result.path = rest;
    if (result.path.startsWith(u"//"))  // sqlite:///abs/path.db
      result.path = result.path.mid(2);
    if (result.path.isEmpty()) refuse(url, QStringLiteral("the database file is missing"));
    return result;
  }

  // Both names give the same dialect, so display() writes a firebird setting with interbase.
  if (scheme == u"interbase" || scheme == u"firebird")
    result.dialect = Dialect::InterBase;
  else if (scheme == u"mssql")
    result.dialect = Dialect::MsSql;
  else if (scheme == u"oracle")
    result.dialect = Dialect::Oracle;
  else
    refuse(url, QStringLiteral("unknown dialect \"%1\"").arg(scheme));

  if (!rest.startsWith(u"//"))
    refuse(url, QStringLiteral("the server must follow \"%1://\"").arg(scheme));
  const QString afterSlashes = rest.mid(2);
  const qsizetype slash = afterSlashes.indexOf(u'/');
  if (slash < 0) refuse(url, QStringLiteral("the database after the server is missing"));
  parseAuthority(url, afterSlashes.left(slash), result);
  result.path = afterSlashes.mid(slash + 1);
  if (result.path.isEmpty())
    refuse(url, QStringLiteral("the database after the server is missing"));
  if (result.dialect == Dialect::InterBase && !result.path.startsWith(u'/'))
    refuse(url, QStringLiteral(
                    "the database file must be an absolute path (two slashes after the server)"));
  return result;
}

QString DatabaseUrl::display() const {
  if (dialect == Dialect::Sqlite) return QStringLiteral("sqlite:") + path;
  QString text = dialectName(dialect) + QStringLiteral("://");
  if (!user.isEmpty()) text += user + u'@';
  text += host;
  if (port) text += u':' + QString::number(port);
  // The slash dropped by parse returns here, so an absolute interbase path again follows two.
  return text + u'/' + path;
}

QString databasePassword() {
  const QByteArray direct = qgetenv("RQM_DB_PASSWORD");
  // An empty variable counts as unset and falls through to the file.
  if (!direct.isEmpty()) return QString::fromUtf8(direct);
  const QString fileName = qEnvironmentVariable("RQM_DB_PASSWORD_FILE");
  if (fileName.isEmpty()) return {};
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Cannot read the database password file %1: %2.")
                        .arg(fileName, file.errorString()));
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther;
  // One of these four bits is enough to refuse the file, and its content is read only after this
  // test.
  if (file.permissions() & others)
    throw Exception(QStringLiteral("The database password file %1 may be read by others; "
                                   "allow its owner only (chmod 600).")
                        .arg(fileName));
  QString password = QString::fromUtf8(file.readAll());
  // Editors often end a file with a line break; trailing ones go, but spaces remain part of the
  // password.
  while (password.endsWith(u'\n') || password.endsWith(u'\r'))
    password.chop(1);
  return password;
}

}  // namespace rqm::db
