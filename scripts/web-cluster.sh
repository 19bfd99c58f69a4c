#!/usr/bin/env bash
# Several rqm-web behind nginx with sticky sessions, one application server over the SQLite demo
# database; everything on this machine's loopback address.
#
#   scripts/web-cluster.sh start N [STATE_DIR]   starts the server, N rqm-web (1 to 8) and nginx
#   scripts/web-cluster.sh stop [STATE_DIR]      stops them by process id
#
# Each rqm-web runs as instance wI and starts its session cookies with "wI."; nginx reads that
# prefix and sends every request of a session (the WebSocket included) to the instance that holds
# it; a request without a session (the page, a sign-in) goes to any instance. start prints
# "web-cluster: http://127.0.0.1:PORT/" and leaves in STATE_DIR (default /tmp/rqm-web-cluster)
# url, pids (one per line) and the logs.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${RQM_BUILD_DIR:-$repo/build/${RQM_PRESET:-default}}
nginx_bin=${RQM_NGINX:-$(command -v nginx || echo /usr/sbin/nginx)}

die() {
  echo "web-cluster: $*" >&2
  exit 1
}

# Sets free_port_found to a port on the loopback address that nothing listens on and that this
# script has not handed out yet. It is taken below the kernel's ephemeral range, from which other
# programs' ports bound to 0 and outgoing connections are chosen, so that none of them takes it
# before its server listens.
handed_out=" "
free_port() {
  local low high port top=60999
  read -r low high </proc/sys/net/ipv4/ip_local_port_range
  ((low > 21000)) && top=$((low - 1))
  while :; do
    port=$(shuf -i "20000-$top" -n 1)
    [[ "$handed_out" == *" $port "* ]] && continue
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
    handed_out+="$port "
    free_port_found=$port
    return
  done
}

# Waits until http://127.0.0.1:$1/ answers, at most 10 s.
wait_up() {
  local waited=0
  until curl -s -o /dev/null --max-time 1 "http://127.0.0.1:$1/"; do
    ((waited < 100)) || return 1
    sleep 0.1
    waited=$((waited + 1))
  done
}

stop() {
  local state=$1 pid waited
  [[ -f "$state/pids" ]] || return 0
  # nginx first, then the web hosts (which end their session processes), then the server.
  for pid in $(tac "$state/pids"); do
    kill -TERM "$pid" 2>/dev/null || true
    waited=0
    while kill -0 "$pid" 2>/dev/null && ((waited < 50)); do
      sleep 0.1
      waited=$((waited + 1))
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
  rm -f "$state/pids"
}

start() {
  local n=$1 state=$2
  [[ "$n" =~ ^[1-8]$ ]] || die "N is 1 to 8"
  [[ -x "$nginx_bin" ]] || die "no nginx (scripts/install-deps.sh with RQM_WITH_FIREBIRD=1 installs it)"
  stop "$state"
  mkdir -p "$state"
  : >"$state/pids"
  local app_port port
  free_port
  app_port=$free_port_found
  "$build/bin/rqm-appserver" --demo --database "sqlite:$state/demo.db" --listen 127.0.0.1 \
    --port "$app_port" --mail-spool "$state/mail-spool" --trusted-proxy 127.0.0.1 \
    2>"$state/appserver.log" &
  echo $! >>"$state/pids"
  wait_up "$app_port" || die "the application server did not start ($state/appserver.log)"

  free_port
  port=$free_port_found
  local upstreams="" all="" i web_port
  for i in $(seq "$n"); do
    free_port
    web_port=$free_port_found
    "$build/bin/rqm-web" --instance "w$i" --listen 127.0.0.1 --port "$web_port" \
      --origin "http://127.0.0.1:$port" --trusted-proxy 127.0.0.1 \
      --server 127.0.0.1 --app-port "$app_port" --database "sqlite:$state/demo.db" \
      --package "$build/lib/libPkg_Rqm00500.so" >/dev/null 2>"$state/rqm-web-w$i.log" &
    echo $! >>"$state/pids"
    wait_up "$web_port" || die "rqm-web w$i did not start ($state/rqm-web-w$i.log)"
    upstreams+="  upstream w$i { server 127.0.0.1:$web_port; }"$'\n'
    all+="    server 127.0.0.1:$web_port;"$'\n'
  done

  cat >"$state/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $state/nginx.pid;
error_log $state/nginx-error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $state/nginx-body;
  proxy_temp_path $state/nginx-proxy;
  fastcgi_temp_path $state/nginx-fastcgi;
  uwsgi_temp_path $state/nginx-uwsgi;
  scgi_temp_path $state/nginx-scgi;
  # The instance a session lives on, from its cookie; none: any instance.
  map \$cookie_rqm_session \$web_instance {
    "~^(?<name>w[0-9]+)\\." \$name;
    default any;
  }
  map \$http_upgrade \$connection_upgrade {
    default upgrade;
    "" close;
  }
  upstream any {
$all  }
$upstreams
  server {
    listen 127.0.0.1:$port;
    location / {
      proxy_pass http://\$web_instance;
      proxy_http_version 1.1;
      proxy_set_header Host \$host;
      proxy_set_header Upgrade \$http_upgrade;
      proxy_set_header Connection \$connection_upgrade;
      proxy_set_header X-Real-IP \$remote_addr;
      proxy_read_timeout 1h;
    }
  }
}
CONF
  "$nginx_bin" -c "$state/nginx.conf" -p "$state" 2>>"$state/nginx-error.log" &
  echo $! >>"$state/pids"
  wait_up "$port" || die "nginx did not start ($state/nginx-error.log)"
  echo "http://127.0.0.1:$port/" >"$state/url"
  echo "web-cluster: http://127.0.0.1:$port/"
}

case "${1:-}" in
  start) start "${2:-2}" "${3:-/tmp/rqm-web-cluster}" ;;
  stop) stop "${2:-/tmp/rqm-web-cluster}" ;;
  *) die "usage: $0 start N [STATE_DIR] | stop [STATE_DIR]" ;;
esac
