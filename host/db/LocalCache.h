// The host's local copy of tables of the host database, kept in a SQLite file.
#pragma once

#include <QString>
#include <QStringList>

class dtmDBGeral;

namespace rqm::db {

// The cache file: RQM_LOCAL_CACHE when set, else "rqm-local-cache.db" in the user's cache folder.
QString localCacheFile();

// Copies each named table of `source` whole into the SQLite file `cacheFile` (created when
// missing), replacing its previous copy. All tables change in one transaction: a reader sees
// the old copies or the new ones. A name that is not a table of the source is refused with an
// Exception and nothing changes.
void refreshLocalCache(dtmDBGeral& source, const QString& cacheFile, const QStringList& tables);

// The host's refresh: the shared connection into localCacheFile(). This is the hook the
// environment's AtualizaLocalCache calls.
void AtualizaLocalCache(const QStringList& tables);

}  // namespace rqm::db
