#!/usr/bin/env bash
# A smoke run of rqm-load (not timed): one application server on the demo data in a temporary
# folder, a few simulated hosts for a moment, the server stopped by its process id.
#
#   bash bench/cluster/smoke-load.sh <rqm-appserver> <rqm-load>
set -euo pipefail
server_bin=$1
load_bin=$2
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
"$server_bin" --database "sqlite:$work/rqm.db" --demo --port 0 --mail-spool "$work/spool" \
  >"$work/server.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 200); do
  port=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$work/server.log" | head -n 1)
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the application server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
"$load_bin" --port "$port" --clients 3 --seconds 0.5 --warmup 0.1 --watch "$server_pid"
