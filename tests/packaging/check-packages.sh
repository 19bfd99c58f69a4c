#!/usr/bin/env bash
# Builds the three Debian packages (scripts/package.sh), checks what they hold and what they
# declare, installs them into a scratch root, and runs the installed server there over a fresh
# SQLite database with the installed configuration: /health, /metrics, a sign-in and one call;
# then the installed web host beside it: the page, a sign-in that starts a session process with
# the installed package, a sign-out. Both listen on free loopback ports and are stopped by their
# process ids.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${RQM_PACKAGE_BUILD_DIR:-build/package}
if [[ "${RQM_PACKAGE_SKIP_BUILD:-0}" != 1 ]]; then bash scripts/package.sh >/dev/null; fi
server_deb=$(ls "$build"/packages/rqm-appserver_*.deb)
desktop_deb=$(ls "$build"/packages/rqm-desktop_*.deb)
web_deb=$(ls "$build"/packages/rqm-web_*.deb)
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

failures=0
fail() {
  echo "check-packages: $*" >&2
  failures=$((failures + 1))
}

# Contents: each package holds its own, and nothing of the other.
contents() { dpkg-deb -c "$1" | awk '{print $1, $6}'; }
expect_file() {  # package, mode, path
  contents "$1" | grep -qx -- "$2 ./$3" || fail "$(basename "$1") lacks $3 with mode $2"
}
for f in usr/bin/rqm-appserver usr/bin/rqm-db; do expect_file "$server_deb" -rwxr-xr-x "$f"; done
for lib in rqm_appserver rqm_schema rqm_host_db rqm_host_data; do
  expect_file "$server_deb" -rw-r--r-- "usr/lib/$arch/rqm-appserver/lib$lib.so"
done
expect_file "$server_deb" -rw------- etc/rqm/appserver.conf
expect_file "$server_deb" -rw-r--r-- usr/lib/systemd/system/rqm-appserver.service
expect_file "$server_deb" -rw-r--r-- usr/lib/sysusers.d/rqm-appserver.conf
for d in sqlite interbase mssql oracle; do
  expect_file "$server_deb" -rw-r--r-- "usr/share/rqm/db/$d/schema.sql"
done
expect_file "$server_deb" -rw-r--r-- usr/share/doc/rqm-appserver/service.md
expect_file "$desktop_deb" -rwxr-xr-x usr/bin/rqm-host
for lib in Pkg_Rqm00500 rqm_shell rqm_shell_view rqm_host_services rqm_host_forms rqm_host_net \
  rqm_appserver rqm_schema rqm_host_db rqm_host_data; do
  expect_file "$desktop_deb" -rw-r--r-- "usr/lib/$arch/rqm-desktop/lib$lib.so"
done
expect_file "$desktop_deb" -rw-r--r-- usr/share/applications/rqm-host.desktop
expect_file "$desktop_deb" -rw-r--r-- usr/share/icons/hicolor/scalable/apps/rqm-host.svg
expect_file "$web_deb" -rwxr-xr-x usr/bin/rqm-web
expect_file "$web_deb" -rwxr-xr-x "usr/lib/$arch/rqm-web/rqm-web-session"
for lib in Pkg_Rqm00500 rqm_host_services rqm_host_forms rqm_host_db rqm_host_net rqm_host_data; do
  expect_file "$web_deb" -rw-r--r-- "usr/lib/$arch/rqm-web/lib$lib.so"
done
for f in index.html app.js app.css render.js grid.js dialogs.js keys.js style.js; do
  expect_file "$web_deb" -rw-r--r-- "usr/share/rqm-web/page/$f"
done
expect_file "$web_deb" -rw-r--r-- etc/rqm/web.conf
expect_file "$web_deb" -rw-r--r-- usr/lib/systemd/system/rqm-web.service
expect_file "$web_deb" -rw-r--r-- usr/lib/sysusers.d/rqm-web.conf
expect_file "$web_deb" -rw-r--r-- usr/share/doc/rqm-web/web.md
contents "$web_deb" | grep -qE 'rqm-host|rqm-appserver$|librqm_shell|librqm_appserver' &&
  fail "rqm-web holds the desktop or the server"
contents "$server_deb" | grep -q rqm-host && fail "rqm-appserver holds the desktop"
contents "$desktop_deb" | grep -qE 'systemd|/etc/' && fail "rqm-desktop holds the service"

# Declared dependencies, by Debian's package names.
depends() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//'; }
for p in libqt6core6 libqt6sql6 libqt6sql6-sqlite libqt6sql6-ibase libsodium23 libcurl4 \
  libfbclient2 libsqlite3-0 passwd; do
  depends "$server_deb" | grep -qx "$p" || fail "rqm-appserver does not depend on $p"
done
for p in libqt6core6 libqt6widgets6 libqt6gui6 libqt6svg6 qt6-qpa-plugins libqt6sql6-sqlite; do
  depends "$desktop_deb" | grep -qx "$p" || fail "rqm-desktop does not depend on $p"
done
depends "$server_deb" | grep -qx libqt6widgets6 && fail "rqm-appserver depends on Qt's widgets"
for p in libqt6core6 libqt6sql6 libqt6sql6-sqlite libqt6sql6-ibase passwd; do
  depends "$web_deb" | grep -qx "$p" || fail "rqm-web does not depend on $p"
done
depends "$web_deb" | grep -qE '^libqt6(widgets|gui)6$' && fail "rqm-web depends on Qt's GUI"
dpkg-deb -I "$web_deb" conffiles | grep -qx /etc/rqm/web.conf || fail "/etc/rqm/web.conf is not a conffile"
dpkg-deb -f "$server_deb" Conffiles >/dev/null
dpkg-deb -I "$server_deb" conffiles | grep -qx /etc/rqm/appserver.conf ||
  fail "/etc/rqm/appserver.conf is not a conffile"
for script in postinst prerm postrm; do
  for deb in "$server_deb" "$web_deb"; do
    dpkg-deb -I "$deb" "$script" | sh -n || fail "$(basename "$deb")'s $script does not parse"
  done
done

# Installed into a scratch root: the programs find their libraries there, not in the build tree.
scratch=$(mktemp -d)
server_pid=
notify_pid=
web_pid=
cleanup() {
  if [[ -n "$web_pid" ]]; then kill "$web_pid" 2>/dev/null || true; fi
  if [[ -n "$server_pid" ]]; then kill "$server_pid" 2>/dev/null || true; fi
  if [[ -n "$notify_pid" ]]; then kill "$notify_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
root=$scratch/root
# As root: installed by dpkg into a root of its own (the maintainer scripts run outside a chroot
# with DPKG_ROOT, as they are written to); otherwise unpacked.
installed_by_dpkg=0
if [[ $(id -u) == 0 ]]; then
  mkdir -p "$root"/var/lib/dpkg/{info,updates,triggers} "$root/etc"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  echo 'root:x:0:0:root:/root:/bin/sh' >"$root/etc/passwd"
  echo 'root:x:0:' >"$root/etc/group"
  dpkg_root=(dpkg --root="$root" --force-script-chrootless --force-depends)
  if "${dpkg_root[@]}" -i "$server_deb" "$desktop_deb" "$web_deb" >"$scratch/dpkg.log" 2>&1; then
    installed_by_dpkg=1
  else
    cat "$scratch/dpkg.log" >&2
    fail "dpkg could not install the packages"
  fi
  for p in rqm-appserver rqm-desktop rqm-web; do
    dpkg --root="$root" -s "$p" | grep -qx 'Status: install ok installed' || fail "$p not installed"
  done
  user=$(awk -F: '$1 == "rqm" { print $3 ":" $4 ":" $6 }' "$root/etc/passwd")
  [[ "$user" == *:*:/var/lib/rqm ]] || fail "the postinst made no user rqm: $user"
  [[ "$(stat -c '%u:%g %a' "$root/etc/rqm/appserver.conf")" == "${user%:*} 600" ]] ||
    fail "appserver.conf is not rqm's alone: $(stat -c '%u:%g %a' "$root/etc/rqm/appserver.conf")"
else
  dpkg-deb -x "$server_deb" "$root"
  dpkg-deb -x "$desktop_deb" "$root"
  dpkg-deb -x "$web_deb" "$root"
fi
for program in usr/bin/rqm-appserver usr/bin/rqm-db usr/bin/rqm-host usr/bin/rqm-web \
  "usr/lib/$arch/rqm-web/rqm-web-session" "usr/lib/$arch/rqm-web/libPkg_Rqm00500.so"; do
  if ldd "$root/$program" | grep -q 'not found'; then
    fail "$program misses libraries: $(ldd "$root/$program" | grep 'not found' | tr '\n' ' ')"
  fi
  ldd "$root/$program" | grep librqm_ | grep -vq "=> $(dirname "$root/$program")/\(\.\./lib/$arch/\)\?" &&
    fail "$program takes its layers from outside the installed tree"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/rqm-host.desktop" ||
    fail "rqm-host.desktop is not a valid desktop entry"
fi
if command -v systemd-analyze >/dev/null; then
  # The units' own files checked, with the programs they name from the scratch root.
  for name in rqm-appserver rqm-web; do
    unit=$scratch/$name.service
    sed "s|ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" \
      "$root/usr/lib/systemd/system/$name.service" >"$unit"
    if ! out=$(systemd-analyze verify "$unit" 2>&1); then
      fail "systemd-analyze verify: $out"
    elif grep -v "$name.service: Failed to resolve\|Unknown user\|Unknown group" <<<"$out" | grep -q .; then
      fail "systemd-analyze verify: $out"
    fi
  done
  # The web host as hardened as the server: every setting of the server's [Service] hardening.
  while read -r setting; do
    grep -qxF -- "$setting" "$root/usr/lib/systemd/system/rqm-web.service" ||
      fail "rqm-web.service lacks $setting"
  done < <(sed -n '/^NoNewPrivileges=/,/^SystemCallErrorNumber=/p' \
    "$root/usr/lib/systemd/system/rqm-appserver.service")
fi

version=$(dpkg-deb -f "$server_deb" Version)
[[ "$("$root/usr/bin/rqm-appserver" --version)" == "rqm-appserver $version" ]] ||
  fail "rqm-appserver --version does not say $version"

# The installed web host with its installed configuration, beside the server on `$1`: the page,
# a sign-in that starts the installed session process with the installed package, a sign-out,
# and a clean stop.
check_web_host() {
  "$root/usr/bin/rqm-web" --config "$root/etc/rqm/web.conf" --port 0 --app-port "$1" \
    --database "sqlite:$data/rqm.db" >"$scratch/web.out" 2>"$scratch/web.log" &
  web_pid=$!
  local web_port=
  for _ in $(seq 1 100); do
    web_port=$(sed -n 's/^rqm-web listening on port \([0-9]*\)$/\1/p' "$scratch/web.out")
    [[ -n "$web_port" ]] && break
    kill -0 "$web_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -z "$web_port" ]]; then
    cat "$scratch/web.log" >&2
    fail "the installed rqm-web did not start"
    return
  fi
  local web=http://127.0.0.1:$web_port
  curl -sf "$web/" | grep -q 'app.js' || fail "rqm-web did not serve the page"
  curl -sf "$web/app.js" >/dev/null || fail "rqm-web did not serve app.js"
  local cookie
  cookie=$(curl -s -D - -o /dev/null "$web/signin" -H "Origin: $web" \
    -H 'Content-Type: application/json' -d '{"operator":"ADMIN","password":"admin-demo"}' |
    sed -n 's/^[Ss]et-[Cc]ookie: \(rqm_session=[^;]*\);.*/\1/p')
  if [[ -z "$cookie" ]]; then
    fail "ADMIN could not sign in through rqm-web: $(cat "$scratch/web.log")"
  else
    curl -sf "$web/me" -H "Cookie: $cookie" | grep -q '"operator":"ADMIN"' ||
      fail "rqm-web does not know the session"
    local session_pid
    session_pid=$(sed -n 's/.*session of ADMIN started (process \([0-9]*\)).*/\1/p' "$scratch/web.log")
    [[ "$(readlink "/proc/$session_pid/exe")" == "$root/usr/lib/$arch/rqm-web/rqm-web-session" ]] ||
      fail "the session process is not the installed one: $(readlink "/proc/$session_pid/exe")"
    local loaded=0
    for _ in $(seq 1 100); do
      grep -qF "$root/usr/lib/$arch/rqm-web/libPkg_Rqm00500.so" "/proc/$session_pid/maps" 2>/dev/null &&
        loaded=1 && break
      sleep 0.1
    done
    ((loaded)) || fail "the session process did not load the installed package"
    curl -sf "$web/signout" -X POST -H "Origin: $web" -H "Cookie: $cookie" >/dev/null ||
      fail "rqm-web did not sign out"
  fi
  kill "$web_pid"
  wait "$web_pid" || fail "the installed rqm-web did not stop cleanly on SIGTERM"
  web_pid=
  if grep -q 'admin-demo' "$scratch/web.log"; then fail "the password is in rqm-web's log"; fi
}

# The installed server, with the installed configuration; only the paths of the scratch root
# and a free port given on the command line.
data=$scratch/var
mkdir -p "$data"
# systemd's side of Type=notify: the datagrams the server sends to $NOTIFY_SOCKET.
/usr/bin/python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
s.settimeout(30)
with open(sys.argv[2], "wb") as out:
    while True:
        out.write(s.recv(4096) + b"\n")
        out.flush()
' "$scratch/notify" "$scratch/notified" &
notify_pid=$!
for _ in $(seq 1 50); do [[ -S "$scratch/notify" ]] && break; sleep 0.1; done
# The database made by the installed rqm-db, with the demo's operators and requests.
"$root/usr/bin/rqm-db" create --demo "sqlite:$data/rqm.db" >"$scratch/rqm-db.log" 2>&1 ||
  fail "rqm-db could not create the database: $(cat "$scratch/rqm-db.log")"
NOTIFY_SOCKET=$scratch/notify WATCHDOG_USEC=400000 "$root/usr/bin/rqm-appserver" \
  --config "$root/etc/rqm/appserver.conf" --database "sqlite:$data/rqm.db" --port 0 \
  --mail-spool "$data/spool" 2>"$scratch/server.log" &
server_pid=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/^rqm-appserver listening on .*:\([0-9]*\)$/\1/p' "$scratch/server.log")
  [[ -n "$port" ]] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z "$port" ]]; then
  cat "$scratch/server.log" >&2
  fail "the installed server did not start"
else
  base=http://127.0.0.1:$port
  curl -sf "$base/health" | grep -q '"status":"ok"' || fail "/health did not answer ok"
  session=$(curl -sf "$base/session" -d '{"operator":"ADMIN","password":"admin-demo"}' |
    sed -n 's/.*"session":"\([^"]*\)".*/\1/p')
  [[ -n "$session" ]] || fail "ADMIN could not sign in"
  answer=$(curl -sf "$base/rpc/Rqm00500.rdmSoliSupri" -H "X-Rqm-Session: $session" \
    -d '{"jsonrpc":"2.0","id":1,"method":"getItens","params":["0001","0000000001"]}')
  grep -q '"ok":true' <<<"$answer" || fail "getItens failed: $answer"
  metrics=$(curl -sf "$base/metrics") || fail "/metrics did not answer"
  grep -q '^rqm_calls_total{method="getItens",outcome="ok"} 1$' <<<"$metrics" ||
    fail "/metrics does not count the call: $metrics"
  # Read as Prometheus' own client library reads a scrape.
  families=$(/usr/bin/python3 -c '
import sys
from prometheus_client.parser import text_string_to_metric_families
for family in text_string_to_metric_families(sys.stdin.read()):
    print(family.name, family.type)
' <<<"$metrics") || fail "/metrics is not in Prometheus' text format"
  for family in "rqm_calls counter" "rqm_call_duration_seconds histogram" \
    "rqm_sign_ins counter" "rqm_confirms counter" "rqm_sqlite_writer_wait_seconds histogram" \
    "rqm_database_errors counter" "rqm_open_connections gauge" "rqm_build_info gauge"; do
    grep -qx "$family" <<<"$families" || fail "/metrics lacks $family"
  done
  # systemctl reload: the configuration is read again and the server goes on serving.
  kill -HUP "$server_pid"
  for _ in $(seq 1 50); do
    grep -q 'configuration read again' "$scratch/server.log" && break
    sleep 0.1
  done
  grep -q 'configuration read again' "$scratch/server.log" || fail "SIGHUP did not reload"
  check_web_host "$port"
  curl -sf "$base/health" >/dev/null || fail "the server did not serve on after SIGHUP"
  kill "$server_pid"
  wait "$server_pid" || fail "the installed server did not stop cleanly on SIGTERM"
  server_pid=
  grep -q 'method=getItens' "$scratch/server.log" || fail "no log line for the call"
  grep -qx 'READY=1' "$scratch/notified" || fail "the server did not tell systemd it was ready"
  grep -qx 'STOPPING=1' "$scratch/notified" || fail "the server did not tell systemd it stopped"
  grep -qx 'WATCHDOG=1' "$scratch/notified" || fail "the server did not ping the watchdog"
  grep -q -- "$session" "$scratch/server.log" && fail "the session token is in the log"
fi

# The installed desktop finds its package and opens the screen.
if QT_QPA_PLATFORM=offscreen timeout 120 "$root/usr/bin/rqm-host" --demo --reset-demo \
  --demo-dir "$scratch/demo" --screenshot "$scratch/demo.png" >"$scratch/host.log" 2>&1 &&
  [[ -s "$scratch/demo.png" ]]; then
  :
else
  cat "$scratch/host.log" >&2
  fail "the installed rqm-host did not open the demo"
fi

# Removed and purged: nothing of either package stays but the user and the folders dpkg keeps.
if ((installed_by_dpkg)); then
  "${dpkg_root[@]}" -P rqm-web rqm-desktop rqm-appserver >>"$scratch/dpkg.log" 2>&1 ||
    fail "dpkg could not purge the packages"
  left=$(find "$root" -path "$root/var" -prune -o -type f -print |
    grep -Ev "^$root/etc/(passwd|group|shadow|gshadow|\.pwd\.lock)-?$" || true)
  [[ -z "$left" ]] || fail "left after purging: $left"
fi

if ((failures)); then
  echo "check-packages: $failures problem(s)" >&2
  exit 1
fi
echo "check-packages: $(basename "$server_deb"), $(basename "$desktop_deb") and $(basename "$web_deb") install and run"
