#!/usr/bin/env bash
# The mixed load of bin/rqm-load through nginx on 1, 2 and 4 application servers over one
# Firebird database (scripts/cluster.sh), with calls per second, p50 and p99 for each and the
# ratios to one instance. Not a test: run it by hand, on an otherwise idle machine.
#   RQM_LOAD_CLIENTS (default 32), RQM_LOAD_SECONDS (10), RQM_LOAD_CONFIRMS (25 percent)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${RQM_BUILD_DIR:-$repo/build/${RQM_PRESET:-default}}
load=$build/bin/rqm-load
[[ -x "$load" ]] || { echo "build first: $load is missing" >&2; exit 1; }
clients=${RQM_LOAD_CLIENTS:-32}
seconds=${RQM_LOAD_SECONDS:-10}
confirms=${RQM_LOAD_CONFIRMS:-25}
state=$(mktemp -d /tmp/rqm-cluster-bench.XXXXXX)
rmdir "$state"

# One Firebird server for all runs; each cluster gets a fresh database on it.
if [[ -z "${RQM_FIREBIRD_URL:-}" ]]; then
  # shellcheck source=/dev/null
  source "$repo/scripts/firebird.sh"
  firebird_start
  trap 'bash "$repo/scripts/cluster.sh" stop "$state"; firebird_stop' EXIT
else
  trap 'bash "$repo/scripts/cluster.sh" stop "$state"' EXIT
fi

results=()
for n in ${RQM_LOAD_INSTANCES:-1 2 4}; do
  bash "$repo/scripts/cluster.sh" start "$n" "$state" >&2
  port=$(cat "$state/port")
  # A short warm-up: connections, sessions and prepared statements.
  "$load" --port "$port" --clients "$clients" --seconds 1 --confirms "$confirms" >/dev/null || true
  line=$("$load" --port "$port" --clients "$clients" --seconds "$seconds" --confirms "$confirms") || true
  bash "$repo/scripts/cluster.sh" stop "$state"
  echo "instances=$n $line"
  results+=("$n $(sed -n 's/.*calls_per_s=\([0-9.]*\).*/\1/p' <<<"$line")")
done

base=$(awk '{print $2; exit}' <<<"${results[0]}")
for r in "${results[@]}"; do
  awk -v base="$base" '{printf "instances=%s calls/s=%s ratio_to_first=%.2f\n", $1, $2, $2 / base}' <<<"$r"
done
