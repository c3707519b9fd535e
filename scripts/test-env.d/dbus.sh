#!/usr/bin/env bash
# Test environment component: a private D-Bus session bus. Exports
# DBUS_SESSION_BUS_ADDRESS.
set -euo pipefail
source "$(dirname "$0")/common.sh"

bus_answers() {
  dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
    /org/freedesktop/DBus org.freedesktop.DBus.GetId >/dev/null 2>&1
}

start() {
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$dir/dbus.log" 2>&1 &
  record_pid $!
  wait_until 10 "the session bus did not answer (see $dir/dbus.log)" bus_answers
  echo "export DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
}

component_main "$@"
