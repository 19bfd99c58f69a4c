#!/usr/bin/env bash
# Builds the Debian packages rqm-appserver, rqm-desktop and rqm-web into build/package/packages/
# from a release build of their own (installed under /usr, without tests and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${RQM_PACKAGE_BUILD_DIR:-build/package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DRQM_BUILD_TESTS=OFF -DRQM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${RQM_JOBS:-$(nproc)}"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB -B "$PWD/packages" >/dev/null)
rm -rf "$build/packages/_CPack_Packages"
ls "$build"/packages/*.deb
