#!/usr/bin/env bash
# rqm-web --demo --screenshot: the demo's application server and rqm-web on loopback, the page in
# headless Chromium, three pictures of 1280×800 saved, and everything stopped again.
# Usage: demo_screenshots.sh RQM_WEB OUT_DIR. Exits 77 (skipped) without Chromium, except in CI.
set -euo pipefail
web=$1 out=$2
if ! command -v chromium >/dev/null; then
  echo "skipped: no chromium on PATH (scripts/install-deps.sh installs it)"
  [[ "${CI:-}" == true ]] && exit 1
  exit 77
fi
rm -rf "$out"
mkdir -p "$out"
timeout 120 "$web" --demo --screenshot "$out" 2>"$out/rqm-web.log" || { cat "$out/rqm-web.log"; exit 1; }
for name in web-filter-dialog web-list-page web-form-page; do
  python3 - "$out/$name.png" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{sys.argv[1]} is no PNG"
width, height = struct.unpack(">II", data[16:24])
assert (width, height) == (1280, 800), f"{sys.argv[1]} is {width}x{height}"
PY
done
# Nothing of the demo is left running: the application server it started listens no more.
app_port=$(sed -n 's/.*(application server 127\.0\.0\.1:\([0-9]*\)).*/\1/p' "$out/rqm-web.log")
[[ -n "$app_port" ]] || { cat "$out/rqm-web.log"; exit 1; }
if (exec 3<>"/dev/tcp/127.0.0.1/$app_port") 2>/dev/null; then
  echo "the demo's application server still runs"; exit 1
fi
echo "saved in $out"
