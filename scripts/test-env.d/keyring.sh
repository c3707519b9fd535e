# An unlocked GNOME keyring serving the Secret Service on the session bus (needs dbus).
keyring_start() {
  [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || { echo "keyring needs the dbus component" >"$TEST_ENV_DIR/keyring.log"; return 1; }
  # In a background pipeline $! is the daemon itself, the pipeline's last command.
  printf 'test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$TEST_ENV_DIR/keyring.log" 2>&1 &
  KEYRING_PID=$!
  test_env_track_pid "$KEYRING_PID"
  # Ask the bus who owns the name: calling the service itself would start a second daemon.
  test_env_wait 10 keyring_has_owner
}

keyring_has_owner() {
  dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
    /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q 'boolean true'
}

keyring_stop() { :; }
