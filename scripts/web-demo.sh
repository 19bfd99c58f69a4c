#!/usr/bin/env bash
# The screen in a browser: builds rqm-web, starts the application server over the SQLite demo
# database and rqm-web on this machine's loopback address, and prints the address to open.
# Sign in as ADMIN with the demo password "admin-demo". Both keep serving until the script is
# stopped (Ctrl+C or SIGTERM); RQM_DEMO_ONCE=1 stops them once the page has been fetched.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${RQM_SKIP_BUILD:-0}" != 1 ]]; then
  bash scripts/install-deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default -j"$(nproc)" --target rqm-appserver rqm-web rqm-web-session rqm_package
fi
bin=build/default/bin
data=${RQM_DEMO_DIR:-$HOME/.local/share/rqm-web-demo}
app_port=${RQM_DEMO_PORT:-8210}
web_port=${RQM_WEB_PORT:-8280}
mkdir -p "$data"

pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop EXIT
trap 'exit 0' INT TERM

"$bin/rqm-appserver" --demo --database "sqlite:$data/rqm-demo.db" --listen 127.0.0.1 \
  --port "$app_port" --mail-spool "$data/mail-spool" 2>>"$data/appserver.log" &
pids+=($!)
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$app_port/" 2>/dev/null && break
  sleep 0.1
done

"$bin/rqm-web" --listen 127.0.0.1 --port "$web_port" --server 127.0.0.1 --app-port "$app_port" \
  --database "sqlite:$data/rqm-demo.db" --package build/default/lib/libPkg_Rqm00500.so \
  2>>"$data/rqm-web.log" >/dev/null &
pids+=($!)
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$web_port/" 2>/dev/null && break
  sleep 0.1
done

echo "Open http://127.0.0.1:$web_port/ and sign in as ADMIN, password admin-demo."
echo "Logs: $data/rqm-web.log, $data/appserver.log"
if [[ "${RQM_DEMO_ONCE:-0}" == 1 ]]; then
  curl -s "http://127.0.0.1:$web_port/" | head -3
  exit 0
fi
wait "${pids[@]}"
