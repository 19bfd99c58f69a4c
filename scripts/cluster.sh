#!/usr/bin/env bash
# Several application servers over one Firebird database, behind nginx as the one address the
# hosts use; everything on this machine's loopback address.
#
#   scripts/cluster.sh start N [STATE_DIR]   starts N rqm-appserver (1 to 8) and nginx
#   scripts/cluster.sh stop [STATE_DIR]      stops them (and a Firebird it started) by process id
#
# RQM_CLUSTER_CPUS_PER_INSTANCE=K runs instance i on K cores of its own, counted down from the
# machine's last core (taskset; RQM_CLUSTER_TOTAL_CPUS cores, default nproc). With RQM_FIREBIRD_URL set (a running Firebird, as scripts/firebird.sh leaves it) the cluster
# gets a database of its own on that server; otherwise it starts a Firebird server first. The
# database holds the schema and the demo data (demo passwords: docs/appserver.md).
# start prints "cluster: http://127.0.0.1:PORT" and leaves in STATE_DIR (default
# /tmp/rqm-cluster): url, port, appserver.pids (one per line, in upstream order),
# appserver-ports, nginx.pid, and logs. nginx checks the instances passively: an instance that
# fails to answer is left out for 5 s and its calls not yet sent go to the next one; the script
# checks every instance's /health before it hands the address out.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${RQM_BUILD_DIR:-$repo/build/${RQM_PRESET:-default}}
appserver_bin=${RQM_APPSERVER:-$build/bin/rqm-appserver}
db_tool=${RQM_DB_TOOL:-$build/bin/rqm-db}
nginx_bin=${RQM_NGINX:-$(command -v nginx || echo /usr/sbin/nginx)}

die() {
  echo "cluster: $*" >&2
  exit 1
}

# Waits until http://127.0.0.1:$1/health answers, at most 10 s.
wait_healthy() {
  local waited=0
  until curl -fs -o /dev/null --max-time 1 "http://127.0.0.1:$1/health"; do
    ((waited < 100)) || return 1
    sleep 0.1
    waited=$((waited + 1))
  done
}

cluster_stop() {
  local state=$1
  [[ -d "$state" ]] || return 0
  if [[ -f "$state/nginx.pid" ]]; then
    kill -TERM "$(cat "$state/nginx.pid")" 2>/dev/null || true
  fi
  if [[ -f "$state/appserver.pids" ]]; then
    while read -r pid; do
      [[ -n "$pid" ]] && kill -TERM "$pid" 2>/dev/null || true
    done <"$state/appserver.pids"
  fi
  # Wait for every process we started, then for the database server.
  local pid waited
  for pid in $(cat "$state/nginx.pid" "$state/appserver.pids" 2>/dev/null); do
    waited=0
    while kill -0 "$pid" 2>/dev/null && ((waited < 50)); do
      sleep 0.1
      waited=$((waited + 1))
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
  if [[ -f "$state/firebird.pid" ]]; then
    # shellcheck source=/dev/null
    source "$repo/scripts/firebird.sh"
    FIREBIRD_PID=$(cat "$state/firebird.pid")
    RQM_FIREBIRD_DIR=$(cat "$state/firebird.dir")
    firebird_stop
  fi
  rm -rf "$state"
}

cluster_start() {
  local count=$1 state=$2
  [[ "$count" =~ ^[1-8]$ ]] || die "the number of instances must be 1 to 8"
  [[ -x "$appserver_bin" ]] || die "$appserver_bin is missing; build first"
  [[ -x "$nginx_bin" ]] || die "nginx is missing; run RQM_WITH_FIREBIRD=1 bash scripts/install-deps.sh"
  [[ -e "$state" ]] && die "$state exists: stop the running cluster first (scripts/cluster.sh stop)"
  mkdir -p "$state/nginx-temp"
  chmod 755 "$state"
  # Whatever fails from here on, what was started is stopped again.
  _cluster_started=0
  _cluster_state=$state
  trap '((_cluster_started)) || cluster_stop "$_cluster_state"' EXIT

  if [[ -z "${RQM_FIREBIRD_URL:-}" ]]; then
    # shellcheck source=/dev/null
    source "$repo/scripts/firebird.sh"
    firebird_start || die "Firebird did not start"
    echo "$FIREBIRD_PID" >"$state/firebird.pid"
    echo "$RQM_FIREBIRD_DIR" >"$state/firebird.dir"
  else
    # shellcheck source=/dev/null
    source "$repo/scripts/firebird.sh"
    [[ -n "${RQM_FIREBIRD_DIR:-}" ]] || die "RQM_FIREBIRD_URL is set but RQM_FIREBIRD_DIR is not"
  fi
  local url
  url=$(firebird_create_database "cluster-$$-$RANDOM.fdb") || die "cannot create the cluster's database"
  "$db_tool" create --demo "$url" >/dev/null || die "$db_tool could not load the schema and demo data"
  echo "$url" >"$state/url"

  : >"$state/appserver.pids"
  : >"$state/appserver-ports"
  local i port pid
  for ((i = 1; i <= count; i++)); do
    local pin=()
    if [[ -n "${RQM_CLUSTER_CPUS_PER_INSTANCE:-}" ]]; then
      # Instance i on cores of its own, counted down from the last one, as if on a machine of its own.
      local k=$RQM_CLUSTER_CPUS_PER_INSTANCE last
      last=$((${RQM_CLUSTER_TOTAL_CPUS:-$(nproc)} - 1 - (i - 1) * k))
      ((last - k + 1 >= 0)) || die "not enough cores for $count instances of $k cores each"
      pin=(taskset -c "$((last - k + 1))-$last")
    fi
    "${pin[@]}" "$appserver_bin" --database "$url" --listen 127.0.0.1 --port 0 --trusted-proxy 127.0.0.1 \
      --threads "${RQM_CLUSTER_THREADS:-16}" --number-block "${RQM_CLUSTER_NUMBER_BLOCK:-20}" --mail-spool "$state/spool-$i" --log-level warning \
      --sign-ins-per-minute "${RQM_CLUSTER_SIGN_INS_PER_MINUTE:-0}" \
      </dev/null >"$state/appserver-$i.log" 2>&1 &
    pid=$!
    echo "$pid" >>"$state/appserver.pids"
    port=
    for _ in $(seq 100); do
      port=$(sed -n 's/^rqm-appserver listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$state/appserver-$i.log")
      [[ -n "$port" ]] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if [[ -z "$port" ]] || ! wait_healthy "$port"; then
      cat "$state/appserver-$i.log" >&2
      die "instance $i did not start"
    fi
    echo "$port" >>"$state/appserver-ports"
  done

  local user_line=""
  [[ $(id -u) -eq 0 ]] && user_line="user nobody nogroup;"
  local attempt front
  for attempt in 1 2 3 4 5; do
    front=$((20000 + RANDOM % 40000))
    {
      echo "$user_line"
      echo "worker_processes ${RQM_CLUSTER_NGINX_WORKERS:-2};"
      echo "pid $state/nginx-own.pid;"
      echo "error_log $state/nginx-error.log warn;"
      echo "events { worker_connections 4096; }"
      echo "http {"
      echo "  access_log off;"
      for t in client_body proxy fastcgi uwsgi scgi; do
        echo "  ${t}_temp_path $state/nginx-temp/$t;"
      done
      echo "  client_max_body_size 16m;"
      echo "  client_body_buffer_size 16m;"
      echo "  upstream rqm {"
      while read -r port; do
        echo "    server 127.0.0.1:$port max_fails=1 fail_timeout=5s;"
      done <"$state/appserver-ports"
      echo "    keepalive 512;"
      # Below the instances' own 5 s, so that nginx never sends on a connection they are closing.
      echo "    keepalive_timeout 4s;"
      echo "  }"
      echo "  server {"
      echo "    listen 127.0.0.1:$front;"
      echo "    location / {"
      echo "      proxy_pass http://rqm;"
      echo "      proxy_http_version 1.1;"
      echo "      proxy_set_header Connection \"\";"
      echo "      proxy_set_header X-Real-IP \$remote_addr;"
      echo "      proxy_connect_timeout 2s;"
      echo "      proxy_read_timeout 60s;"
      echo "      proxy_next_upstream error timeout http_502 http_503;"
      echo "      proxy_buffering off;"
      echo "    }"
      echo "  }"
      echo "}"
    } >"$state/nginx.conf"
    "$nginx_bin" -p "$state" -e "$state/nginx-error.log" -c "$state/nginx.conf" -g 'daemon off;' </dev/null \
      >"$state/nginx.log" 2>&1 &
    pid=$!
    if wait_healthy "$front"; then
      echo "$pid" >"$state/nginx.pid"
      echo "$front" >"$state/port"
      _cluster_started=1
      echo "cluster: http://127.0.0.1:$front ($count instances: $(paste -sd' ' "$state/appserver-ports"))"
      return 0
    fi
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  cat "$state/nginx-error.log" "$state/nginx.log" >&2 2>/dev/null || true
  die "nginx did not start"
}

case "${1:-}" in
  start) cluster_start "${2:-2}" "${3:-/tmp/rqm-cluster}" ;;
  stop) cluster_stop "${2:-/tmp/rqm-cluster}" ;;
  *) die "usage: scripts/cluster.sh start N [STATE_DIR] | stop [STATE_DIR]" ;;
esac
