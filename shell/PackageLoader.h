// The module's package: a shared library with the entries Initialize, IniProc and Finalize
// (plain C names). Loading runs Initialize once; the frame's menu entry calls IniProc.
#pragma once

#include <QLibrary>
#include <QString>

namespace rqm::shell {

class PackageLoader {
 public:
  PackageLoader() = default;
  ~PackageLoader();
  PackageLoader(const PackageLoader&) = delete;
  PackageLoader& operator=(const PackageLoader&) = delete;

  // Loads the library, resolves its three entries and runs Initialize. Throws Exception naming
  // the file and the reason when it cannot.
  void load(const QString& path);
  bool loaded() const { return iniProc_ != nullptr; }
  QString path() const { return library_.fileName(); }
  // Opens the module's screen; a failure passes to the caller as the module raised it.
  void IniProc();
  // Runs Finalize once. The library stays mapped until the process ends, since the forms the
  // module created may still be torn down after it.
  void finalize();

 private:
  using Entry = void (*)();
  QLibrary library_;
  Entry initialize_ = nullptr;
  Entry iniProc_ = nullptr;
  Entry finalize_ = nullptr;
};

}  // namespace rqm::shell
