# The dictation end to end under a virtual desktop: X server and window manager, a
# PulseAudio virtual microphone, a paste target window, a D-Bus session bus.
set -euo pipefail
scripts/build debug
cmake --build build/debug --target e2e_dictation >/dev/null

dir="$(mktemp -d /tmp/tessaryn-e2e.XXXXXX)"
components=(x11 pulse paste-target)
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

# A session bus of our own, so that GTK starts none that outlives the run.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" >"$dir/dbus.log" 2>&1 &
bus_pid=$!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
for _ in $(seq 1 100); do [[ -S "$dir/bus" ]] && break; sleep 0.05; done

for component in "${components[@]}"; do
  eval "$(scripts/test-env.d/"$component".sh start "$dir")"
  started+=("$component")
done

ctest --preset debug -L e2e -R DictationEndToEnd --output-on-failure
