#!/usr/bin/env bash
# getItens end to end into cdsItens against the floor of a loopback HTTP call of the same size:
# nginx serving the very bytes of the answer as a static file. Prints the ratios of one run.
#
#   bash bench/net/nginx-floor.sh [build/<preset>]
#
# RQM_FLOOR_NGINX_CPUS and RQM_FLOOR_BENCH_CPUS (taskset lists, e.g. 14 and 12,13) put nginx and
# the benchmark (the client and the in-process server) on cores of their own.
#
# Installs nginx from Debian when it is missing; nginx runs on an ephemeral loopback port with a
# configuration in a temporary folder and is stopped by its process id.
set -euo pipefail
build=${1:-build/default}
bench="$build/bin/net_bench"
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 1; }
if ! command -v nginx >/dev/null && [ ! -x /usr/sbin/nginx ]; then
  apt-get install -y --no-install-recommends nginx-light >/dev/null || apt-get install -y nginx
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d)
nginx_pid=
cleanup() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/root" "$work/temp"
chmod 755 "$work" "$work/root" # nginx's workers run as another user
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path $work/temp;
  proxy_temp_path $work/temp;
  fastcgi_temp_path $work/temp;
  uwsgi_temp_path $work/temp;
  scgi_temp_path $work/temp;
  keepalive_requests 1000000;
  types { application/json json; }
  server {
    listen 127.0.0.1:$port;
    root $work/root;
  }
}
CONF
# taskset runs nginx in its own process: the id below is nginx's either way.
nginx_pin=() bench_pin=()
[ -n "${RQM_FLOOR_NGINX_CPUS:-}" ] && nginx_pin=(taskset -c "$RQM_FLOOR_NGINX_CPUS")
[ -n "${RQM_FLOOR_BENCH_CPUS:-}" ] && bench_pin=(taskset -c "$RQM_FLOOR_BENCH_CPUS")
"${nginx_pin[@]}" "$nginx_bin" -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

RQM_NGINX_PORT=$port RQM_NGINX_ROOT="$work/root" "${bench_pin[@]}" "$bench" \
  --benchmark_filter='BM_(GetItens20Lines|GetItens200Lines|NginxFloor20Lines|NginxFloor200Lines|GetItens20LinesConnectionOnly|GetItens20LinesConnectionOnlyHttplib)(/|$)' \
  --benchmark_enable_random_interleaving=true \
  --benchmark_out="$work/out.json" --benchmark_out_format=json | grep -E "median|ERROR|error" || true

python3 - "$work/out.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"].split("/")[0]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
ours20, ours200 = median["BM_GetItens20Lines"], median["BM_GetItens200Lines"]
floor20, floor200 = median["BM_NginxFloor20Lines"], median["BM_NginxFloor200Lines"]
print(f"getItens of 20 lines into cdsItens: {ours20:.1f} us; nginx, same bytes: {floor20:.1f} us; ratio {ours20 / floor20:.2f}x (goal <= 2x)")
print(f"each further line end to end: {(ours200 - ours20) / 180 * 1000:.0f} ns (goal <= 1500 ns); nginx: {(floor200 - floor20) / 180 * 1000:.0f} ns")
lean, httplib = median.get("BM_GetItens20LinesConnectionOnly"), median.get("BM_GetItens20LinesConnectionOnlyHttplib")
if lean and httplib:
    cpu = {r["run_name"].split("/")[0]: r["cpu_time"] for r in runs if r.get("aggregate_name") == "median"}
    lean_cpu, httplib_cpu = cpu["BM_GetItens20LinesConnectionOnly"], cpu["BM_GetItens20LinesConnectionOnlyHttplib"]
    print(f"getItens of 20 lines through TNetConnection: {lean:.1f} us ({lean_cpu:.1f} us of the client's CPU); with the client on cpp-httplib: {httplib:.1f} us ({httplib_cpu:.1f} us); ratio {lean / httplib:.2f}x ({lean_cpu / httplib_cpu:.2f}x of CPU)")
PY
