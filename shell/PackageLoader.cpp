/*
 * Binds a module's shared library and keeps its calls in order: load first, IniProc while loaded,
 * finalize last, at the latest from the destructor.
 */
#include "shell/PackageLoader.h"

#include <QFileInfo>

#include "host/data/Exceptions.h"

namespace rqm::shell {

PackageLoader::~PackageLoader() {
  finalize();
}

void PackageLoader::load(const QString& path) {
  if (loaded()) return;
  if (!QFileInfo::exists(path))
    throw Exception(QStringLiteral("O pacote do módulo %1 não foi encontrado.").arg(path));
  library_.setFileName(path);
  if (!library_.load())
    throw Exception(QStringLiteral("O pacote do módulo %1 não pôde ser carregado: %2")
                        .arg(path, library_.errorString()));
  auto resolve = [&](const char* name) {
    auto entry = reinterpret_cast<Entry>(library_.resolve(name));
    if (!entry)
      throw Exception(QStringLiteral("O pacote do módulo %1 não tem a entrada %2.")
                          .arg(path, QString::fromLatin1(name)));
    return entry;
  };
  // All three entries are resolved before any runs, so a package lacking one is refused without
  // having started. They are stored only after Initialize returns; if it throws, loaded() stays
  // false and Finalize is not run.
  const Entry initialize = resolve("Initialize");
  const Entry iniProc = resolve("IniProc");
  const Entry finalize = resolve("Finalize");
  initialize();
  initialize_ = initialize;
  iniProc_ = iniProc;
  finalize_ = finalize;
}

void PackageLoader::IniProc() {
  if (!iniProc_) throw Exception(QStringLiteral("O pacote do módulo não foi carregado."));
  iniProc_();
}

void PackageLoader::finalize() {
  if (!finalize_) return;
  const Entry finalize = finalize_;
  // Cleared before the call, so a repeated or nested finalize does nothing.
  finalize_ = nullptr;
  iniProc_ = nullptr;
  finalize();
}

}  // namespace rqm::shell
