# A virtual X server for running the desktop shell where there is no display. Source it, then
# `xvfb_start` (sets DISPLAY and XVFB_PID) and `xvfb_stop` (stops that server by its process id).

xvfb_start() {
  local out
  out=$(mktemp)
  # -displayfd: the server picks a free display number and writes it when it is ready.
  Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >"$out" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [[ -s "$out" ]] && break
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then
      echo "Xvfb did not start" >&2
      rm -f "$out"
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=":$(head -n1 "$out")"
  rm -f "$out"
  export DISPLAY XVFB_PID
}

xvfb_stop() {
  if [[ -n "${XVFB_PID:-}" ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}
