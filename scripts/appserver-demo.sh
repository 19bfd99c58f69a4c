#!/usr/bin/env bash
# The application server on its own: builds it, starts it on this machine's loopback address over
# a SQLite database filled with demo data, and shows two calls of the remote module made with
# curl. The server keeps serving until it is stopped (Ctrl+C, or SIGTERM to the script), with or
# without a terminal; RQM_DEMO_ONCE=1 stops it after the two calls.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target rqm-appserver

data=${RQM_DEMO_DIR:-$HOME/.local/share/rqm-demo}
port=${RQM_DEMO_PORT:-8210}
mkdir -p "$data"
build/default/bin/rqm-appserver --demo --database "sqlite:$data/rqm-demo.db" \
  --listen 127.0.0.1 --port "$port" --mail-spool "$data/mail-spool" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
trap 'exit 0' INT TERM

url="http://127.0.0.1:$port/rpc/Rqm00500.rdmSoliSupri"
for _ in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" 2>/dev/null && break
  sleep 0.1
done

# Every call is a signed-in operator's: ADMIN signs in with the demo password (docs/appserver.md).
echo
echo "\$ curl -s http://127.0.0.1:$port/session -d '{\"operator\":\"ADMIN\",\"password\":\"admin-demo\"}'"
session=$(curl -s "http://127.0.0.1:$port/session" -d '{"operator":"ADMIN","password":"admin-demo"}' |
  sed 's/.*"session":"\([^"]*\)".*/\1/')
echo "session $session"

call() {
  echo
  echo "\$ curl -s $url -H \"X-Rqm-Session: \$session\" -d '$1'"
  curl -s "$url" -H 'Content-Type: application/json' -H "X-Rqm-Session: $session" -d "$1" | head -c 3000
  echo
}

echo "Application server of the supply-request module on 127.0.0.1:$port, database $data/rqm-demo.db"
call '{"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000001"]}'
call '{"jsonrpc":"2.0","id":2,"method":"GetFiltroSoliSupri","params":["","","",null,null,"ADMIN"]}'

if [[ "${RQM_DEMO_ONCE:-0}" == 1 ]]; then exit 0; fi
echo
echo "Serving on $url until stopped (Ctrl+C or kill $$)."
wait "$server"
