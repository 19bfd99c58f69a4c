#!/usr/bin/env bash
# Installs every build, test and run dependency from Debian 12's archive. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-ibase libqt6sql6-odbc
  libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev zlib1g-dev libboost-dev
  libsodium-dev firebird-dev
  qt6-svg-dev
  sqlite3 libsqlite3-dev curl libcurl4-openssl-dev
  python3-aiosmtpd python3-prometheus-client openssl dpkg-dev file desktop-file-utils
  xvfb xauth fonts-dejavu-core
  chromium xdotool
)
# The web page's browser tests run on Node; a Node installed from elsewhere is kept.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
if [[ "${RQM_WITH_FIREBIRD:-0}" == 1 ]]; then
  packages+=(firebird3.0-server firebird3.0-utils nginx)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# puppeteer-core for the browser tests, at the version the lock file pins; it downloads no browser
# (the tests use Debian's Chromium).
browser_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/web/browser"
if [[ ! -d "$browser_tests/node_modules/puppeteer-core" ]]; then
  (cd "$browser_tests" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
