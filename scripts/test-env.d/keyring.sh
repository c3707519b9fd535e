#!/usr/bin/env bash
# Test environment component: a GNOME keyring serving the Secret Service on the session
# bus, its login keyring unlocked with the password "test-keyring". Needs the dbus
# component; exports nothing. Option: TEST_ENV_KEYRING=locked starts it with the login
# keyring locked, as after a login that did not unlock it. With the x11 component started
# before it, its unlock prompt (gcr's prompter, started by the bus) shows on that display.
set -euo pipefail
source "$(dirname "$0")/common.sh"

bus_call() {
  dbus-send --session --type=method_call --print-reply "$@"
}

start() {
  if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "test-env: the keyring needs the dbus component" >&2
    return 1
  fi
  # The prompter is started by the bus, which knows no display of its own.
  if [[ -n "${DISPLAY:-}" ]]; then
    bus_call --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.UpdateActivationEnvironment \
      "dict:string:string:DISPLAY,$DISPLAY" >/dev/null
  fi
  # In a background pipeline $! is the daemon itself, the pipeline's last command.
  printf 'test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$dir/keyring.log" 2>&1 &
  record_pid $!
  # Asks the bus who owns the name: calling the service itself would start a second daemon.
  wait_until 10 "the keyring did not take its bus name (see $dir/keyring.log)" bus_has_owner org.freedesktop.secrets
  if [[ "${TEST_ENV_KEYRING:-}" == locked ]]; then
    bus_call --dest=org.freedesktop.secrets /org/freedesktop/secrets org.freedesktop.Secret.Service.Lock \
      array:objpath:/org/freedesktop/secrets/collection/login >/dev/null
  fi
}

component_main "$@"
