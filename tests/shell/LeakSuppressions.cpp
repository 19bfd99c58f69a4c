// Under the leak checker: fontconfig keeps its caches for the process's life, which is no leak
// of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
