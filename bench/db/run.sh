#!/usr/bin/env bash
# Runs the lookup benchmarks on SQLite and on Firebird: on the database RQM_BENCH_FIREBIRD_URL
# names when it is set (e.g. one of a Firebird server already running on 127.0.0.1:3050), else on
# a Firebird server started here on 127.0.0.1:3050 and stopped afterwards (it refuses to start
# when that port is taken). Usage: bench/db/run.sh [build folder, default build/default]
# [benchmark options]
# Repetitions are interleaved, so that a change of load on the machine touches both sides.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
shift || true
cmake --build "$build" --target db_bench >/dev/null
if [[ -z "${RQM_BENCH_FIREBIRD_URL:-}" ]]; then
  # shellcheck source=/dev/null
  source scripts/firebird.sh
  firebird_start
  trap firebird_stop EXIT
  RQM_BENCH_FIREBIRD_URL=$(firebird_create_database bench.fdb)
fi
export RQM_BENCH_FIREBIRD_URL
"$build/bench/db_bench" --benchmark_enable_random_interleaving=true "$@"
