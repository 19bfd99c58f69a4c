/*
 * Keeps named option sets in one JSON file, nested by operator, screen and set name. Listing,
 * loading and saving each read the file afresh, so an object holds nothing but its path. Saving
 * changes one set in the tree just read and writes the whole tree back, which carries the other
 * operators' and screens' sets along.
 */
#include "host/forms/OptionSetStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include "host/data/Exceptions.h"

namespace rqm {
namespace {
const QString kFormat = QStringLiteral("rqm-option-sets/1");

QString& overridePath() {
  static QString path;
  return path;
}

QJsonObject readStore(const QString& file) {
  QFile in(file);
  // A missing file is an empty store, so the first save can start from nothing. A file that exists
  // but is empty fails to parse and throws instead.
  if (!in.exists()) return {};
  if (!in.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Não foi possível ler as opções salvas em %1.").arg(file));
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject() ||
      doc.object().value(QStringLiteral("format")).toString() != kFormat)
    throw Exception(
        QStringLiteral("O arquivo de opções salvas %1 está corrompido; ele não foi alterado.")
            .arg(file));
  return doc.object();
}
}  // namespace

// The override wins over the environment variable, and that over the default. The constructor
// takes the result as its default argument, so a later override does not reach stores already
// built.
QString OptionSetStore::path() {
  if (!overridePath().isEmpty()) return overridePath();
  const QString env = qEnvironmentVariable("RQM_OPTION_SETS_FILE");
  if (!env.isEmpty()) return env;
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("option-sets.json"));
}

void OptionSetStore::setPathOverride(const QString& path) {
  overridePath() = path;
}

OptionSetStore::OptionSetStore(QString file) : file_(std::move(file)) {}

QStringList OptionSetStore::names(const QString& operatorCode, const QString& screenCode) const {
  // toObject gives an empty object for a missing level, so an unknown operator or screen yields an
  // empty list, not an error.
  const QJsonObject sets = readStore(file_)
                               .value(QStringLiteral("operators"))
                               .toObject()
                               .value(operatorCode)
                               .toObject()
                               .value(screenCode)
                               .toObject();
  QStringList list = sets.keys();
  // The keys come sorted with capitals first; this puts "alfa" before "Zeta".
  list.sort(Qt::CaseInsensitive);
  return list;
}

std::optional<QStringList> OptionSetStore::load(const QString& operatorCode,
                                                const QString& screenCode,
                                                const QString& name) const {
  const QJsonObject sets = readStore(file_)
                               .value(QStringLiteral("operators"))
                               .toObject()
                               .value(operatorCode)
                               .toObject()
                               .value(screenCode)
                               .toObject();
  // Tells a set that does not exist from one saved without values, which returns an empty list.
  if (!sets.contains(name)) return std::nullopt;
  const QJsonObject values = sets.value(name).toObject();
  QStringList lines;
  // Lines come back in key order, not in the order they were saved. A value that is not a JSON
  // string reads as empty text.
  for (auto it = values.begin(); it != values.end(); ++it)
    lines.append(it.key() + QLatin1Char('=') + it.value().toString());
  return lines;
}

void OptionSetStore::save(const QString& operatorCode, const QString& screenCode,
                          const QString& name, const QStringList& lines) {
  QJsonObject root = readStore(file_);
  QJsonObject values;
  for (const QString& line : lines) {
    // Splits at the first "=", so "filter=a=b" stores "a=b" under "filter". A line without "=" or
    // without a name is skipped, "x=" keeps an empty value, and the last of repeated names wins.
    const int eq = int(line.indexOf(QLatin1Char('=')));
    if (eq <= 0) continue;
    values.insert(line.left(eq), line.mid(eq + 1));
  }
  // Each level is a copy, so after the change they must be put back from the innermost outwards; a
  // skipped insert would lose the new set.
  QJsonObject operators = root.value(QStringLiteral("operators")).toObject();
  QJsonObject screens = operators.value(operatorCode).toObject();
  QJsonObject sets = screens.value(screenCode).toObject();
  sets.insert(name, values);
  screens.insert(screenCode, sets);
  operators.insert(operatorCode, screens);
  root.insert(QStringLiteral("format"), kFormat);
  root.insert(QStringLiteral("operators"), operators);

  // QSaveFile does not create missing directories, so a first save into a new one would fail
  // without this.
  QDir().mkpath(QFileInfo(file_).absolutePath());
  QSaveFile out(file_);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 || !out.commit())
    throw Exception(QStringLiteral("Não foi possível salvar as opções em %1.").arg(file_));
}

}  // namespace rqm
