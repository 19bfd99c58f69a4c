#!/usr/bin/env bash
# Two rqm-web behind nginx (scripts/web-cluster.sh): sign-ins spread over both instances, and
# every later request of a session reaches the instance that holds it. Skipped (77) without nginx.
set -euo pipefail
repo=$1 build=$2 state=$3
command -v nginx >/dev/null || [[ -x /usr/sbin/nginx ]] || { echo "skipped: no nginx"; exit 77; }
trap 'RQM_BUILD_DIR=$build bash "$repo/scripts/web-cluster.sh" stop "$state"' EXIT
RQM_BUILD_DIR=$build bash "$repo/scripts/web-cluster.sh" start 2 "$state"
url=$(cat "$state/url")
instances=()
for op in ADMIN ANA CARLOS JOAO; do
  jar="$state/cookies-$op"
  status=$(curl -s -o /dev/null -w '%{http_code}' -c "$jar" -H "Origin: ${url%/}" \
    -H 'Content-Type: application/json' \
    -d "{\"operator\":\"$op\",\"password\":\"${op,,}-demo\"}" "${url}signin")
  [[ "$status" == 200 ]] || { echo "sign-in of $op: $status"; exit 1; }
  cookie=$(awk '$6 == "rqm_session" {print $7}' "$jar")
  instances+=("${cookie%%.*}")
  for _ in 1 2 3 4 5 6; do
    answer=$(curl -s -b "$jar" "${url}me")
    [[ "$answer" == "{\"operator\":\"$op\"}" ]] || { echo "$op's session answered $answer"; exit 1; }
  done
done
sorted=$(printf '%s\n' "${instances[@]}" | sort -u | tr '\n' ' ')
[[ "$sorted" == "w1 w2 " ]] || { echo "the sign-ins went to: $sorted"; exit 1; }
echo "sessions stayed on their instances: ${instances[*]}"
