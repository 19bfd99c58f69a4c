/*
 * Takes a package through load, iniProc and unload, with loaded_ marking the span in which its
 * code may be called. load resolves the entries and the unit table before it runs Initialize, and
 * undoes the library load if any of this throws. The table belongs to the library, so its pointer
 * is dropped whenever the library goes.
 */
#include "host/services/PackageLoader.h"

#include "host/data/Exceptions.h"

namespace rqm {

PackageLoader::PackageLoader(const QString& libraryPath) : library_(libraryPath) {}

PackageLoader::~PackageLoader() {
  if (!loaded_) return;
  try {
    unload();
  } catch (...) {
    // A finalization that fails while the host goes away has no one left to tell.
  }
}

PackageLoader::Entry PackageLoader::entry(const char* name) {
  // The address is cast unchecked; the package must really export a function of this signature
  // under the name.
  auto function = reinterpret_cast<Entry>(library_.resolve(name));
  if (!function)
    throw Exception(QStringLiteral("The package %1 does not export %2.")
                        .arg(library_.fileName(), QLatin1String(name)));
  return function;
}

void PackageLoader::load() {
  if (loaded_) return;
  if (!library_.load())
    throw Exception(QStringLiteral("The package %1 cannot be loaded: %2")
                        .arg(library_.fileName(), library_.errorString()));
  try {
    initialize_ = entry(kInitializeEntry);
    finalize_ = entry(kFinalizeEntry);
    iniProc_ = entry(kIniProcEntry);
    using TableEntry = PackageInfoTable* (*)();
    auto getTable = reinterpret_cast<TableEntry>(entry(kPackageInfoTableEntry));
    table_ = getTable();
    if (!table_)
      throw Exception(
          QStringLiteral("The package %1 gives no unit table.").arg(library_.fileName()));
    // loaded_ is still false while Initialize runs, so resolve() gives null and iniProc() throws
    // if called from there.
    initialize_();
  } catch (...) {
    library_.unload();
    table_ = nullptr;
    throw;
  }
  loaded_ = true;
}

void PackageLoader::iniProc() {
  if (!loaded_)
    throw Exception(QStringLiteral("The package %1 is not loaded.").arg(library_.fileName()));
  // The table's C++ entry, so that the failure never unwinds through a C-linkage frame; a
  // package without one is opened through its plain IniProc.
  if (table_->entryProc)
    table_->entryProc();
  else
    iniProc_();
}

void PackageLoader::unload() {
  if (!loaded_) return;
  // Cleared before Finalize runs, so a finalization that throws is not run a second time by
  // another unload or by the destructor.
  loaded_ = false;
  table_ = nullptr;
  try {
    finalize_();
  } catch (...) {
    // The library is released even when Finalize fails, and the caller still receives the failure.
    library_.unload();
    throw;
  }
  library_.unload();
}

const PackageInfoTable& PackageLoader::infoTable() const {
  if (!table_)
    throw Exception(QStringLiteral("The package %1 is not loaded.").arg(library_.fileName()));
  return *table_;
}

void* PackageLoader::resolve(const char* name) {
  return loaded_ ? reinterpret_cast<void*>(library_.resolve(name)) : nullptr;
}

}  // namespace rqm
