#!/usr/bin/env bash
# Runs the dictation latency benchmark under a virtual desktop (see dictation_bench.cpp).
set -euo pipefail
cd "$(dirname "$0")/../.."
preset="${PRESET:-release}"
scripts/build "$preset" >/dev/null
cmake --build "build/$preset" --target bench_dictation >/dev/null

dir="$(mktemp -d /tmp/tessaryn-bench.XXXXXX)"
started=()
stop_all() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    scripts/test-env.d/"${started[i]}".sh stop "$dir" || true
  done
  [[ -n "${bus_pid:-}" ]] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap stop_all EXIT
dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" >/dev/null 2>&1 &
bus_pid=$!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
for component in x11 pulse paste-target; do
  eval "$(scripts/test-env.d/"$component".sh start "$dir")"
  started+=("$component")
done
"build/$preset/bench/dictation/bench_dictation" "${1:-20}"
