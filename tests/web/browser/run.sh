#!/usr/bin/env bash
# The page in Debian's Chromium: starts the application server over a fresh SQLite demo database
# and rqm-web on loopback, runs the DevTools-protocol tests with Node's test runner, and stops
# both by process id. Usage: run.sh BIN_DIR PACKAGE WORK_DIR [SCREENSHOT_DIR [FIXTURE_PACKAGE]]
# With the web tests' fixture package (the SQLite run), a second rqm-web serves it for
# combo.test.mjs, and where Xvfb and xdotool are there windowed.test.mjs runs a windowed Chromium
# on a virtual X server and sends it real key events.
# With RQM_WEB_DATABASE=firebird the demo database is a new one on the Firebird test server that
# RQM_FIREBIRD_URL names (scripts/firebird.sh), dropped afterwards. RQM_WEB_QUERY names the tool
# the tests read the database with (tests/web/DatabaseQuery.cpp).
# Exits 77 (skipped) when Chromium, the pinned puppeteer-core or a Firebird server asked for is
# missing, except in CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1 package=$2 work=$3 shots=${4:-} fixture=${5:-}

skip() {
  echo "skipped: $1 (scripts/install-deps.sh installs it)"
  if [[ "${CI:-}" == true ]]; then exit 1; fi
  exit 77
}
chromium=$(command -v chromium || true)
[[ -n "$chromium" ]] || skip "no chromium on PATH"
command -v node >/dev/null || skip "no node"
[[ -d "$here/node_modules/puppeteer-core" ]] || skip "no puppeteer-core in $here/node_modules"

[[ -x "${RQM_WEB_QUERY:-}" ]] || { echo "RQM_WEB_QUERY names no program"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
pids=()
firebird_file=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [[ -n "$firebird_file" ]]; then
    printf "CONNECT 'localhost:%s';\nDROP DATABASE;\n" "$firebird_file" | isql-fb -q >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT

database="sqlite:$work/demo.db"
if [[ "${RQM_WEB_DATABASE:-sqlite}" == firebird ]]; then
  [[ -n "${RQM_FIREBIRD_URL:-}" && -n "${RQM_FIREBIRD_DIR:-}" ]] ||
    skip "no Firebird test server (RQM_FIREBIRD_URL, RQM_FIREBIRD_DIR; scripts/firebird.sh starts one)"
  # A database of its own on the test server: the others' tests share RQM_FIREBIRD_URL's.
  firebird_file="$RQM_FIREBIRD_DIR/web-browser-$$.fdb"
  printf "CREATE DATABASE 'localhost:%s' DEFAULT CHARACTER SET UTF8;\n" "$firebird_file" | isql-fb -q >/dev/null
  database="$(sed -E 's#^(interbase://[^/]*)/.*#\1#' <<<"$RQM_FIREBIRD_URL")/$firebird_file"
fi

"$bin/rqm-appserver" --demo --database "$database" --listen 127.0.0.1 --port 0 \
  --mail-spool "$work/mail-spool" 2>"$work/appserver.log" &
pids+=($!)
app_port=
for _ in $(seq 100); do
  app_port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/appserver.log" | head -1)
  [[ -n "$app_port" ]] && break
  sleep 0.1
done
[[ -n "$app_port" ]] || { cat "$work/appserver.log"; echo "the application server did not start"; exit 1; }

# start_web NAME PACKAGE: an rqm-web serving PACKAGE, its output in NAME.out and NAME.log;
# sets web_port.
start_web() {
  "$bin/rqm-web" --listen 127.0.0.1 --port 0 --server 127.0.0.1 --app-port "$app_port" \
    --database "$database" --package "$2" --session-program "$bin/rqm-web-session" \
    >"$work/$1.out" 2>"$work/$1.log" &
  pids+=($!)
  web_port=
  for _ in $(seq 100); do
    web_port=$(sed -n 's/^rqm-web listening on port \([0-9]*\)$/\1/p' "$work/$1.out" | head -1)
    [[ -n "$web_port" ]] && return
    sleep 0.1
  done
  cat "$work/$1.log"
  echo "rqm-web ($1) did not start"
  exit 1
}

tests=("$here/page.test.mjs")
fixture_url=
if [[ -n "$fixture" ]]; then
  start_web fixture-web "$fixture"
  fixture_url="http://127.0.0.1:$web_port/"
  tests+=("$here/combo.test.mjs")
  if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    source "$here/../../../scripts/xvfb.sh"
    xvfb_start
    pids+=("$XVFB_PID")
    tests+=("$here/windowed.test.mjs")
  elif [[ "${CI:-}" == true ]]; then
    skip "no Xvfb or xdotool for the windowed browser"
  else
    echo "windowed.test.mjs left out: no Xvfb or xdotool (scripts/install-deps.sh installs them)"
  fi
fi
start_web rqm-web "$package"

RQM_WEB_URL="http://127.0.0.1:$web_port/" RQM_WEB_LOG="$work/rqm-web.log" RQM_DB_URL="$database" RQM_MAIL_SPOOL="$work/mail-spool" RQM_CHROMIUM="$chromium" \
  RQM_BROWSER_PROFILE="$work/profile" RQM_SCREENSHOT_DIR="$shots" \
  RQM_FIXTURE_URL="$fixture_url" RQM_FIXTURE_PROFILE="$work/fixture-profile" \
  RQM_WINDOWED_PROFILE="$work/windowed-profile" \
  node --test --test-reporter=spec "${tests[@]}"
