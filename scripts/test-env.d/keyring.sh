#!/usr/bin/env bash
# Test environment component: an unlocked GNOME keyring serving the Secret Service on
# the session bus. Needs the dbus component; exports nothing.
set -euo pipefail
source "$(dirname "$0")/common.sh"

# Asks the bus who owns the name: calling the service itself would start a second daemon.
keyring_has_owner() {
  dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
    /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
    grep -q 'boolean true'
}

start() {
  if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "test-env: the keyring needs the dbus component" >&2
    return 1
  fi
  # In a background pipeline $! is the daemon itself, the pipeline's last command.
  printf 'test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$dir/keyring.log" 2>&1 &
  record_pid $!
  wait_until 10 "the keyring did not take its bus name (see $dir/keyring.log)" keyring_has_owner
}

component_main "$@"
