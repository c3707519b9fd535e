#!/usr/bin/env bash
# Test environment component: an unlocked GNOME keyring serving the Secret Service on
# the session bus. Needs the dbus component; exports nothing.
set -euo pipefail
source "$(dirname "$0")/common.sh"

start() {
  if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "test-env: the keyring needs the dbus component" >&2
    return 1
  fi
  # In a background pipeline $! is the daemon itself, the pipeline's last command.
  printf 'test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$dir/keyring.log" 2>&1 &
  record_pid $!
  # Asks the bus who owns the name: calling the service itself would start a second daemon.
  wait_until 10 "the keyring did not take its bus name (see $dir/keyring.log)" bus_has_owner org.freedesktop.secrets
}

component_main "$@"
