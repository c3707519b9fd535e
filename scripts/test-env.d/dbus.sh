# A private D-Bus session bus; exports DBUS_SESSION_BUS_ADDRESS.
dbus_start() {
  local address="unix:path=$TEST_ENV_DIR/bus"
  dbus-daemon --session --nofork --nopidfile --address="$address" >"$TEST_ENV_DIR/dbus.log" 2>&1 &
  DBUS_PID=$!
  test_env_track_pid "$DBUS_PID"
  export DBUS_SESSION_BUS_ADDRESS="$address"
  test_env_wait 10 dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
    /org/freedesktop/DBus org.freedesktop.DBus.GetId
}

# The bus itself is stopped by PID with everything else.
dbus_stop() { :; }
