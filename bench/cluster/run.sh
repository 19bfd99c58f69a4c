#!/usr/bin/env bash
# The mixed load of bin/rqm-load through nginx on 1, 2 and 4 application servers over one
# Firebird database (scripts/cluster.sh), with calls per second, p50 and p99 for each and the
# ratios to one instance. Not a test: run it by hand, on an otherwise idle machine. The sizes
# are run in turn, RQM_LOAD_ROUNDS times, and compared by their median calls per second, so that
# a slow moment of the machine does not fall on one size only.
#   RQM_LOAD_CLIENTS_PER_INSTANCE (32) or RQM_LOAD_CLIENTS, RQM_LOAD_SECONDS (10),
#   RQM_LOAD_CONFIRMS (25 percent), RQM_LOAD_INSTANCES ("1 2 4"), RQM_LOAD_ROUNDS (3),
#   RQM_BENCH_QUIET_STEAL (1: a round is quiet when the hypervisor took less than that many
#   cores during each of its runs)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${RQM_BUILD_DIR:-$repo/build/${RQM_PRESET:-default}}
load=$build/bin/rqm-load
[[ -x "$load" ]] || { echo "build first: $load is missing" >&2; exit 1; }
seconds=${RQM_LOAD_SECONDS:-10}
confirms=${RQM_LOAD_CONFIRMS:-25}
quiet_steal=${RQM_BENCH_QUIET_STEAL:-1}
state=$(mktemp -d /tmp/rqm-cluster-bench.XXXXXX)
rmdir "$state"

# On one machine the load, nginx and Firebird share the cores with the instances, and one instance
# can take all the cores a second one would bring. So each instance gets cores of its own, as on
# a machine of its own (RQM_BENCH_CPUS_PER_INSTANCE, default 1; 0 shares them all), and the
# load, nginx and Firebird the rest; on a machine too small for that, nothing is pinned.
per=${RQM_BENCH_CPUS_PER_INSTANCE:-1}
most=0
for n in ${RQM_LOAD_INSTANCES:-1 2 4}; do ((n > most)) && most=$n; done
# Each instance is offered the same hosts (RQM_LOAD_CLIENTS_PER_INSTANCE, 32), as when a machine is
# added for more hosts: with a fixed number of hosts, each waiting for its answer, the time spent in
# nginx and Firebird caps what more instances can show, and one instance is overloaded by the hosts
# that keep four busy. RQM_LOAD_CLIENTS sets one number for every size instead.
per_instance=${RQM_LOAD_CLIENTS_PER_INSTANCE:-32}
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
  trap 'bash "$repo/scripts/cluster.sh" stop "$state"; rm -f "$state.runs"; firebird_stop' EXIT
else
  trap 'bash "$repo/scripts/cluster.sh" stop "$state"; rm -f "$state.runs"' EXIT
fi

rounds=${RQM_LOAD_ROUNDS:-3}
sizes=${RQM_LOAD_INSTANCES:-1 2 4}
log=$state.runs
: >"$log"
for ((round = 1; round <= rounds; round++)); do
  for n in $sizes; do
    bash "$repo/scripts/cluster.sh" start "$n" "$state" >&2
    port=$(cat "$state/port")
    # The first seconds after the sign-ins warm connections, sessions and prepared statements.
    line=$("$load" --port "$port" --clients "${RQM_LOAD_CLIENTS:-$((per_instance * n))}" --seconds "$seconds" --warmup 2 \
      --confirms "$confirms" --watch "$(paste -sd, "$state/appserver.pids")") || true
    bash "$repo/scripts/cluster.sh" stop "$state"
    echo "round=$round instances=$n $line" | tee -a "$log"
  done
done

# Medians of every round, then of the quiet rounds only, with the ratios to the first size.
awk -v sizes="$sizes" -v quiet="$quiet_steal" '
  function value(name,   i) { for (i = 1; i <= NF; i++) if (index($i, name "=") == 1) return substr($i, length(name) + 2); return "" }
  function median(list,   v, n, i, j, t) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n == 0 ? 0 : (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2)
  }
  {
    r = value("round"); n = value("instances")
    rate[r, n] = value("calls_per_s"); all[n] = all[n] (all[n] == "" ? "" : " ") rate[r, n]
    if (value("steal_cores") + 0 >= quiet) noisy[r] = 1
    if (!(r in rounds)) roundCount++
    rounds[r] = 1
  }
  END {
    count = split(sizes, size, " ")
    for (r in rounds) if (!(r in noisy)) { quietRounds++; for (i = 1; i <= count; i++) calm[size[i]] = calm[size[i]] (calm[size[i]] == "" ? "" : " ") rate[r, size[i]] }
    base = median(all[size[1]])
    for (i = 1; i <= count; i++)
      printf "instances=%s median_calls/s=%s ratio_to_first=%.2f runs=%s\n", size[i], median(all[size[i]]), median(all[size[i]]) / base, all[size[i]]
    printf "quiet rounds (hypervisor took less than %s cores in each run): %d of %d\n", quiet, quietRounds, roundCount
    if (quietRounds) {
      base = median(calm[size[1]])
      for (i = 1; i <= count; i++)
        printf "quiet: instances=%s median_calls/s=%s ratio_to_first=%.2f runs=%s\n", size[i], median(calm[size[i]]), median(calm[size[i]]) / base, calm[size[i]]
    }
  }' "$log"
