#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test with CTest.
# In CI (CI=true) or with RQM_WITH_FIREBIRD=1 it also starts a Firebird 3 server on 127.0.0.1
# for the InterBase-dialect tests and stops it afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

with_firebird=0
if [[ "${CI:-}" == true || "${RQM_WITH_FIREBIRD:-0}" == 1 ]]; then with_firebird=1; fi
RQM_WITH_FIREBIRD=$with_firebird bash scripts/install-deps.sh

# In CI the record-set layer, on which everything rests, also runs under the sanitizers.
if [[ "${CI:-}" == true ]]; then
  cmake -S . -B build/asan-data -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRQM_SANITIZE=ON \
    -DRQM_ONLY_LAYERS=host/data -DRQM_BUILD_BENCH=OFF >/dev/null
  cmake --build build/asan-data -j"$(nproc)"
  ctest --test-dir build/asan-data -j"$(nproc)" --output-on-failure
fi

# In CI the benchmarks are also built without the tests: none may lean on a test library.
if [[ "${CI:-}" == true ]]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j"$(nproc)"
fi

preset=${RQM_PRESET:-default}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"

if ((with_firebird)) && [[ -f scripts/firebird.sh ]]; then
  # shellcheck source=/dev/null
  source scripts/firebird.sh
  firebird_start
  trap firebird_stop EXIT
fi

# The tests draw offscreen; in CI the desktop's tests also run in a real X server, before CTest
# so that its summary stays the last thing shown, and the shell opens its demo there.
if [[ "${CI:-}" == true ]]; then
  # shellcheck source=scripts/xvfb.sh
  source scripts/xvfb.sh
  xvfb_start
  status=0
  (cd "build/$preset" && for t in tests/rqm_shell_tests tests/rqm_shell_screen_tests; do
    QT_QPA_PLATFORM=xcb timeout 120 "$t" --gtest_brief=1 || exit 1
  done) || status=$?
  if ((status == 0)); then
    timeout 120 "build/$preset/bin/rqm-host" --demo --reset-demo \
      --demo-dir "build/$preset/xvfb-demo" --screenshot "build/$preset/screenshots/xvfb-demo.png" ||
      status=$?
  fi
  xvfb_stop
  if ((status != 0)); then
    echo "the desktop tests or demo failed under Xvfb (status $status)" >&2
    exit "$status"
  fi
fi

# The Debian packages: built from a release tree of their own, checked, installed into a scratch
# root and run there (tests/packaging/check-packages.sh, which says what failed). Its status
# counts once CTest has run.
packages_status=0
bash tests/packaging/check-packages.sh || packages_status=$?

# CTest's summary comes last; skipped tests are counted, not listed (scripts/ctest-summary.awk).
ctest --preset "$preset" -j"$(nproc)" --timeout 300 |
  awk -v withFirebird="$with_firebird" -f scripts/ctest-summary.awk
exit "$packages_status"
