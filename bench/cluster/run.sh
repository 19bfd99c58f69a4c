#!/usr/bin/env bash
# The mixed load of bin/rqm-load through nginx on 1, 2 and 4 application servers over one
# Firebird database (scripts/cluster.sh), with calls per second, p50 and p99 for each and the
# ratios to one instance. Not a test: run it by hand, on an otherwise idle machine. The sizes
# are run in turn, RQM_LOAD_ROUNDS times, and compared by their median calls per second, so that
# a slow moment of the machine does not fall on one size only.
#   RQM_LOAD_CLIENTS (default 32), RQM_LOAD_SECONDS (10), RQM_LOAD_CONFIRMS (25 percent),
#   RQM_LOAD_INSTANCES ("1 2 4"), RQM_LOAD_ROUNDS (3)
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

# On one machine the load, nginx and Firebird share the cores with the instances, and one instance
# can take all the cores a second one would bring. So each instance gets cores of its own, as on
# a machine of its own (RQM_BENCH_CPUS_PER_INSTANCE, default 1; 0 shares them all), and the
# load, nginx and Firebird the rest; on a machine too small for that, nothing is pinned.
per=${RQM_BENCH_CPUS_PER_INSTANCE:-1}
most=0
for n in ${RQM_LOAD_INSTANCES:-1 2 4}; do ((n > most)) && most=$n; done
cores=$(nproc)
if ((per > 0)) && ((cores - most * per >= 4)); then
  # Counted before this script is pinned: nproc counts only the cores a process may use.
  export RQM_CLUSTER_CPUS_PER_INSTANCE=$per RQM_CLUSTER_TOTAL_CPUS=$cores
  taskset -cp "0-$((cores - most * per - 1))" $$ >/dev/null
  echo "bench: each instance on $per core(s) of its own; the load, nginx and Firebird on cores 0-$((cores - most * per - 1))" >&2
fi

# One Firebird server for all runs; each cluster gets a fresh database on it.
if [[ -z "${RQM_FIREBIRD_URL:-}" ]]; then
  # shellcheck source=/dev/null
  source "$repo/scripts/firebird.sh"
  firebird_start
  trap 'bash "$repo/scripts/cluster.sh" stop "$state"; firebird_stop' EXIT
else
  trap 'bash "$repo/scripts/cluster.sh" stop "$state"' EXIT
fi

declare -A runs=()
sizes=${RQM_LOAD_INSTANCES:-1 2 4}
for ((round = 1; round <= ${RQM_LOAD_ROUNDS:-3}; round++)); do
  for n in $sizes; do
    bash "$repo/scripts/cluster.sh" start "$n" "$state" >&2
    port=$(cat "$state/port")
    # A short warm-up: connections, sessions and prepared statements.
    "$load" --port "$port" --clients "$clients" --seconds 1 --confirms "$confirms" >/dev/null || true
    line=$("$load" --port "$port" --clients "$clients" --seconds "$seconds" --confirms "$confirms") || true
    bash "$repo/scripts/cluster.sh" stop "$state"
    echo "round=$round instances=$n $line"
    runs[$n]+="$(sed -n 's/.*calls_per_s=\([0-9.]*\).*/\1/p' <<<"$line") "
  done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
first=$(awk '{print $1}' <<<"$sizes")
base=$(median <<<"${runs[$first]}")
for n in $sizes; do
  m=$(median <<<"${runs[$n]}")
  awk -v n="$n" -v m="$m" -v base="$base" -v all="${runs[$n]}" \
    'BEGIN {printf "instances=%s median_calls/s=%s ratio_to_first=%.2f runs=%s\n", n, m, m / base, all}'
done
