#!/usr/bin/env bash
# Test environment component: a private D-Bus session bus. Exports
# DBUS_SESSION_BUS_ADDRESS. Option: TEST_ENV_DBUS_ACTIVATION=0 for a bus that can start
# no service (no org.freedesktop.secrets, no portals): only what the test runs is on it.
# Any user that can reach its socket may connect (the sway
# component runs its compositor, and the commands bound to keys, as a user of its own).
set -euo pipefail
source "$(dirname "$0")/common.sh"

bus_answers() {
  dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
    /org/freedesktop/DBus org.freedesktop.DBus.GetId >/dev/null 2>&1
}

# The session bus's own policy without its service folders.
write_config_without_activation() {
  cat >"$dir/dbus-session.conf" <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
XML
}

start() {
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
  if [[ "${TEST_ENV_DBUS_ACTIVATION:-1}" == 0 ]]; then
    write_config_without_activation
  else
    cat >"$dir/dbus-session.conf" <<CONF
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <policy context="default"><allow user="*"/></policy>
</busconfig>
CONF
  fi
  dbus-daemon --config-file="$dir/dbus-session.conf" --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$dir/dbus.log" 2>&1 &
  record_pid $!
  wait_until 10 "the session bus did not answer (see $dir/dbus.log)" bus_answers
  echo "export DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
}

component_main "$@"
