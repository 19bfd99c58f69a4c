// The host's side of a run-time package: loads the library, initializes its units, opens its
// entry, finalizes and unloads it. It knows no package: it is given the library's path.
#pragma once

#include <QLibrary>
#include <QString>

#include "host/services/PackageInfo.h"

namespace rqm {

class PackageLoader {
 public:
  explicit PackageLoader(const QString& libraryPath);
  // Unloads the package when it is still loaded.
  ~PackageLoader();
  PackageLoader(const PackageLoader&) = delete;
  PackageLoader& operator=(const PackageLoader&) = delete;

  // Loads the library, resolves its entries (Initialize, Finalize, GetPackageInfoTable and
  // IniProc must all be exported) and runs Initialize. Throws Exception naming the library and
  // what failed; nothing stays loaded then. Loading a loaded package changes nothing.
  void load();
  // Opens the package's entry (what its IniProc runs). A failure reaches the caller as it was
  // raised; the package stays loaded.
  void iniProc();
  // Runs Finalize and unloads the library. Whatever the package created that holds its code
  // (the forms it made, owned by the application) must be destroyed before.
  void unload();

  bool isLoaded() const { return loaded_; }
  QString libraryPath() const { return library_.fileName(); }
  // The package's unit table; only while loaded.
  const PackageInfoTable& infoTable() const;
  // An exported symbol of the loaded package (an entry or a unit variable), or null.
  void* resolve(const char* name);
  template <class T>
  T* variable(const char* name) {
    return static_cast<T*>(resolve(name));
  }

 private:
  using Entry = void (*)();
  Entry entry(const char* name);

  QLibrary library_;
  bool loaded_ = false;
  Entry initialize_ = nullptr;
  Entry finalize_ = nullptr;
  Entry iniProc_ = nullptr;
  PackageInfoTable* table_ = nullptr;
};

}  // namespace rqm
