// The server's configuration file: one "key = value" a line, "#" starts a comment. The keys are
// the long options of the command line; a key may repeat where its option may.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace rqm::appserver {

class ConfigFile {
 public:
  // Throws Exception naming the file and line of what it cannot read.
  static ConfigFile read(const QString& path);
  static ConfigFile parse(const QByteArray& text, const QString& origin);

  bool contains(const QString& key) const;
  QString value(const QString& key) const;  // the last one given
  QStringList values(const QString& key) const;
  // Throws Exception for the first key not in `known`.
  void checkKeys(const QStringList& known) const;

 private:
  struct Entry {
    QString key, value;
    int line = 0;
  };
  QString origin_;
  QList<Entry> entries_;
};

// A secret file's path as the configuration names it: "credential:NAME" is the systemd
// credential NAME (in $CREDENTIALS_DIRECTORY), anything else a path. Throws Exception when a
// credential is named but the service was given none.
QString secretPath(const QString& setting);

}  // namespace rqm::appserver
