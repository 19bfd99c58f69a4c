// The table a run-time package gives its host: its units, in initialization order, and the C++
// entry behind the package's plain IniProc. Host and packages agree on this layout; the host
// reads it through the package's exported GetPackageInfoTable.
#pragma once

namespace rqm {

// One unit of a package. `initCount` counts the initializations asked for: only the first one
// and the matching last finalization run the unit's routines. Either routine may be null.
struct PackageUnit {
  const char* name;
  void (*initialization)();
  void (*finalization)();
  int initCount;
};

struct PackageInfoTable {
  int unitCount;
  PackageUnit* units;
  // What the package's exported IniProc runs, as a C++ function: the loader calls it so that a
  // failure reaches the host as the exception it is, without crossing a C-linkage frame.
  void (*entryProc)();
};

// The exported names every package has, undecorated.
inline constexpr const char* kInitializeEntry = "Initialize";
inline constexpr const char* kFinalizeEntry = "Finalize";
inline constexpr const char* kPackageInfoTableEntry = "GetPackageInfoTable";
inline constexpr const char* kIniProcEntry = "IniProc";

}  // namespace rqm
