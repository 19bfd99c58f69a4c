// The host's local store of saved option sets, kept per operator and screen code.
//
// One JSON file, by default "option-sets.json" under QStandardPaths::AppDataLocation; the
// environment variable RQM_OPTION_SETS_FILE or setPathOverride (tests) names another file:
//   { "format": "rqm-option-sets/1",
//     "operators": { "<operator>": { "<screen code>": { "<set name>": { "<name>": "<value>" } } } }
//     }
// The file is written whole through a temporary file, so a failed write keeps the old one; a
// file that cannot be read is reported and never overwritten.
#pragma once

#include <QStringList>
#include <optional>

namespace rqm {

class OptionSetStore {
 public:
  static QString path();
  static void setPathOverride(const QString& path);  // empty: back to the default

  explicit OptionSetStore(QString file = path());

  QStringList names(const QString& operatorCode, const QString& screenCode) const;
  // The set's "name=value" lines, or nothing when there is no such set.
  std::optional<QStringList> load(const QString& operatorCode, const QString& screenCode,
                                  const QString& name) const;
  // Stores the set's "name=value" lines under `name`, replacing a set of that name.
  void save(const QString& operatorCode, const QString& screenCode, const QString& name,
            const QStringList& lines);

 private:
  QString file_;
};

}  // namespace rqm
