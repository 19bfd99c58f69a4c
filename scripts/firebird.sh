#!/usr/bin/env bash
# Starts and stops a Firebird 3 server on 127.0.0.1:3050 for the InterBase-dialect tests.
# Source it, then call firebird_start (as root, or through sudo; the server runs as the user
# firebird) and firebird_stop. firebird_start exports:
#   RQM_FIREBIRD_URL   interbase:// URL of a new test database (UTF8); it holds the schema and
#                      the demo data when the tool rqm-db is built (RQM_DB_TOOL, else
#                      build/${RQM_PRESET:-default}/bin/rqm-db), else it is empty
#   RQM_FIREBIRD_DIR   a folder the server may create more databases in (firebird_create_database)
#   RQM_DB_PASSWORD, ISC_USER, ISC_PASSWORD   the SYSDBA login of that server
# The SYSDBA password is RQM_FIREBIRD_PASSWORD when set, else a fixed test-only default; it is
# passed on standard input and in the environment, never on a command line.

FIREBIRD_SERVER=${FIREBIRD_SERVER:-/usr/sbin/firebird}
FIREBIRD_SECURITY_DB=${FIREBIRD_SECURITY_DB:-/var/lib/firebird/3.0/system/security3.fdb}
FIREBIRD_PORT=3050
_firebird_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

_firebird_port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$FIREBIRD_PORT") 2>/dev/null
}

# Root runs the server's commands directly; anyone else through sudo.
_firebird_root=()
[[ $(id -u) -ne 0 ]] && _firebird_root=(sudo)

# Whether the server process is alive (a zombie waiting to be reaped is not).
_firebird_running() {
  local state
  state=$(cut -d' ' -f3 "/proc/$FIREBIRD_PID/stat" 2>/dev/null) && [[ "$state" != Z ]]
}

_firebird_as_server_user() {
  "${_firebird_root[@]}" setpriv --reuid=firebird --regid=firebird --init-groups "$@"
}

# firebird_create_database <file name>: creates an empty UTF8 database in RQM_FIREBIRD_DIR and
# prints its URL.
firebird_create_database() {
  local file="$RQM_FIREBIRD_DIR/$1"
  printf "CREATE DATABASE 'localhost:%s' DEFAULT CHARACTER SET UTF8;\n" "$file" |
    isql-fb -q >/dev/null || return 1
  printf 'interbase://SYSDBA@127.0.0.1:%s/%s\n' "$FIREBIRD_PORT" "$file"
}

firebird_start() {
  if [[ -n "${FIREBIRD_PID:-}" ]]; then
    echo "firebird: already started (process $FIREBIRD_PID)" >&2
    return 0
  fi
  if [[ ! -x "$FIREBIRD_SERVER" ]] || ! command -v isql-fb >/dev/null; then
    echo "firebird: $FIREBIRD_SERVER or isql-fb is missing; run RQM_WITH_FIREBIRD=1 bash scripts/install-deps.sh" >&2
    return 1
  fi
  if _firebird_port_open; then
    echo "firebird: 127.0.0.1:$FIREBIRD_PORT is already in use by another server; stop it first" >&2
    return 1
  fi

  local password=${RQM_FIREBIRD_PASSWORD:-rqm-firebird-test}
  # The security database is opened directly (embedded) while no server runs.
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" \
    "${password//\'/\'\'}" |
    _firebird_as_server_user isql-fb -q -user SYSDBA "$FIREBIRD_SECURITY_DB" >/dev/null || {
    echo "firebird: cannot set the SYSDBA password in $FIREBIRD_SECURITY_DB" >&2
    return 1
  }

  # setpriv runs directly (not through a function) so that $! is the server's own process id.
  "${_firebird_root[@]}" setpriv --reuid=firebird --regid=firebird --init-groups \
    "$FIREBIRD_SERVER" </dev/null >/dev/null 2>&1 &
  FIREBIRD_PID=$!
  local waited=0
  until _firebird_port_open; do
    if ! _firebird_running || ((waited >= 100)); then
      echo "firebird: the server did not start listening on 127.0.0.1:$FIREBIRD_PORT" >&2
      firebird_stop
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done

  export ISC_USER=SYSDBA ISC_PASSWORD="$password" RQM_DB_PASSWORD="$password"
  RQM_FIREBIRD_DIR=$(mktemp -d "${RQM_FIREBIRD_PARENT:-/tmp}/rqm-firebird.XXXXXX")
  export RQM_FIREBIRD_DIR
  chmod 700 "$RQM_FIREBIRD_DIR"
  "${_firebird_root[@]}" chown firebird:firebird "$RQM_FIREBIRD_DIR"
  RQM_FIREBIRD_URL=$(firebird_create_database rqm-test.fdb) || {
    echo "firebird: cannot create the test database in $RQM_FIREBIRD_DIR" >&2
    firebird_stop
    return 1
  }
  export RQM_FIREBIRD_URL
  # Loaded here, once, so that parallel test processes never race to create the schema.
  local tool=${RQM_DB_TOOL:-$_firebird_repo/build/${RQM_PRESET:-default}/bin/rqm-db}
  if [[ -x "$tool" ]]; then
    "$tool" create --demo "$RQM_FIREBIRD_URL" >/dev/null || {
      echo "firebird: $tool could not load the schema and the demo data" >&2
      firebird_stop
      return 1
    }
  fi
  echo "firebird: server $FIREBIRD_PID on 127.0.0.1:$FIREBIRD_PORT, test database $RQM_FIREBIRD_URL" >&2
}

firebird_stop() {
  if [[ -n "${FIREBIRD_PID:-}" ]]; then
    "${_firebird_root[@]}" kill -TERM "$FIREBIRD_PID" 2>/dev/null || true
    local waited=0
    while _firebird_running && ((waited < 100)); do
      sleep 0.1
      waited=$((waited + 1))
    done
    if _firebird_running; then
      echo "firebird: process $FIREBIRD_PID did not stop; killing it" >&2
      "${_firebird_root[@]}" kill -KILL "$FIREBIRD_PID" 2>/dev/null || true
    fi
    wait "$FIREBIRD_PID" 2>/dev/null || true
    unset FIREBIRD_PID
  fi
  if [[ -n "${RQM_FIREBIRD_DIR:-}" && -d "$RQM_FIREBIRD_DIR" ]]; then
    "${_firebird_root[@]}" rm -rf "$RQM_FIREBIRD_DIR"
  fi
  unset RQM_FIREBIRD_URL RQM_FIREBIRD_DIR
}
