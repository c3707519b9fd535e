#!/usr/bin/env bash
# Test environment component: a private D-Bus session bus. Exports
# DBUS_SESSION_BUS_ADDRESS. Any user that can reach its socket may connect (the sway
# component runs its compositor, and the commands bound to keys, as a user of its own).
set -euo pipefail
source "$(dirname "$0")/common.sh"

bus_answers() {
  dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
    /org/freedesktop/DBus org.freedesktop.DBus.GetId >/dev/null 2>&1
}

start() {
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
  cat >"$dir/dbus.conf" <<CONF
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <policy context="default"><allow user="*"/></policy>
</busconfig>
CONF
  dbus-daemon --config-file="$dir/dbus.conf" --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$dir/dbus.log" 2>&1 &
  record_pid $!
  wait_until 10 "the session bus did not answer (see $dir/dbus.log)" bus_answers
  echo "export DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
}

component_main "$@"
