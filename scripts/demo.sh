#!/usr/bin/env bash
# The demo: builds the desktop shell and the module's package, and opens the supply-request
# screen in a window (rqm-host --demo): a SQLite demo database (created on first run, reused
# after), the application server inside the shell on a free loopback port, a log-in dialog for
# the demo operator. Extra arguments go to rqm-host (e.g. --operator ANA, --reset-demo).
# Without a display it says so, runs the demo under a virtual X server, saves screenshots of the
# open screen and prints where they are.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target rqm-host rqm_package

data=${RQM_DEMO_DIR:-$HOME/.local/share/rqm-demo}
args=(--demo --demo-dir "$data" "$@")

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec build/default/bin/rqm-host "${args[@]}"
fi

shot=${RQM_DEMO_SCREENSHOT:-$PWD/build/default/screenshots/demo.png}
mkdir -p "$(dirname "$shot")"
echo "There is no display (DISPLAY is not set): running the demo under a virtual X server (Xvfb)"
echo "and saving screenshots of the open screen instead of showing it."
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
xvfb_start
trap xvfb_stop EXIT
status=0
build/default/bin/rqm-host "${args[@]}" --screenshot "$shot" || status=$?
if ((status == 0)); then
  echo
  echo "The supply-request screen opened; screenshots of it:"
  echo "  list page:     $shot"
  echo "  form page:     ${shot%.png}-form.png"
  echo "  filter dialog: ${shot%.png}-filter.png"
  echo "On a machine with a desktop, the same command opens it in a window."
fi
exit "$status"
