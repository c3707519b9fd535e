# Helpers shared by the test environment components (sourced, not run).
#
# A component is an executable scripts/test-env.d/<name>.sh that defines `start` and
# ends with `component_main "$@"`:
#   <name>.sh start DIR   starts its processes, prints the environment to export
#   <name>.sh stop DIR    stops them, newest first
# Its processes must not write to standard output (callers read the exports from it).

here="$(cd "$(dirname "$0")" && pwd)"
component="$(basename "$0" .sh)"

# record_pid PID: remembers a process of this component to stop later.
record_pid() {
  echo "$1" >>"$dir/$component.pids"
}

# still_running PID: whether the process exists and has not ended. One that ended while
# orphaned stays a zombie for as long as the machine's init leaves it unreaped.
still_running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  [[ "${stat##*) }" != Z* ]]
}

# stop_pids: stops the component's processes, newest first: TERM, a short wait, then KILL.
stop_pids() {
  local file="$dir/$component.pids" pid
  [[ -f "$file" ]] || return 0
  for pid in $(tac "$file"); do
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 1 20); do
      still_running "$pid" || break
      sleep 0.05
    done
    ! still_running "$pid" || kill -9 "$pid" 2>/dev/null || true
  done
  rm -f "$file"
}

# wait_until SECONDS MESSAGE COMMAND...: polls COMMAND every 50 ms.
wait_until() {
  local seconds="$1" message="$2"
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if ((SECONDS >= deadline)); then
      echo "test-env: $message" >&2
      return 1
    fi
    sleep 0.05
  done
}

# The unprivileged user that compositors and their clients run as when we are root (they
# refuse root, or should not have it): TEST_ENV_USER, default tessaryn-test, created once.
test_user="${TEST_ENV_USER:-tessaryn-test}"

# as_user COMMAND...: runs COMMAND as the test user when we are root, as ourselves otherwise.
as_user() {
  if ((EUID == 0)); then
    runuser -u "$test_user" -- "$@"
  else
    "$@"
  fi
}

# make_user_folder PATH: a folder (mode 0700) that the test user owns, below the test
# folder, which that user may then pass through (and reach the bus socket in it).
make_user_folder() {
  if ((EUID == 0)); then
    id "$test_user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$test_user" 2>/dev/null ||
      id "$test_user" >/dev/null 2>&1
    chmod o+x "$dir"
  fi
  mkdir -m 700 -p "$1"
  ((EUID != 0)) || chown "$test_user" "$1"
}

# spawn_as_user PIDFILE LOG COMMAND...: starts COMMAND in the background as the test user
# and records its PID (runuser would not pass our signals on). PIDFILE lies in a folder
# that user can write.
spawn_as_user() {
  local pidfile="$1" log="$2"
  shift 2
  rm -f "$pidfile"
  as_user sh -c 'echo $$ >"$0"; exec "$@"' "$pidfile" "$@" >"$log" 2>&1 &
  record_pid $!
  wait_until 10 "$1 did not start (see $log)" test -s "$pidfile"
  record_pid "$(cat "$pidfile")"
}

# bus_has_owner NAME: whether NAME has an owner on the session bus (asks the bus only:
# calling the service itself could start it).
bus_has_owner() {
  dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
    /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# prepare_portal BACKEND_NAME VAR=VALUE...: makes the real xdg-desktop-portal find the
# compositor when the session bus starts it (its activation environment gets the
# variables), and with TEST_ENV_PORTAL=running (the default) starts it and its backend
# now, as a session that has been up for a while has them. TEST_ENV_PORTAL=activatable
# leaves both to be started by their first caller, as right after login.
prepare_portal() {
  local backend="$1"
  shift
  if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    echo "test-env: the desktop portal needs the dbus component" >&2
    return 1
  fi
  dbus-update-activation-environment "$@"
  case "${TEST_ENV_PORTAL:-running}" in
  activatable) ;;
  running)
    dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
      /org/freedesktop/DBus org.freedesktop.DBus.StartServiceByName string:"$backend" uint32:0 >/dev/null
    dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
      /org/freedesktop/DBus org.freedesktop.DBus.StartServiceByName string:org.freedesktop.portal.Desktop uint32:0 >/dev/null
    wait_until 30 "the desktop portal did not take its name" bus_has_owner org.freedesktop.portal.Desktop
    wait_until 30 "the portal backend $backend did not take its name" bus_has_owner "$backend"
    ;;
  *)
    echo "test-env: TEST_ENV_PORTAL is running or activatable, not ${TEST_ENV_PORTAL}" >&2
    return 1
    ;;
  esac
}

# component_main ACTION DIR: the component's command line.
component_main() {
  local action="${1:-}"
  dir="${2:-}"
  if [[ -z "$dir" ]]; then
    action=usage
  fi
  case "$action" in
  start) start ;;
  stop) stop_pids ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
  esac
}
