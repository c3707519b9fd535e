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

# stop_pids: stops the component's processes, newest first: TERM, a short wait, then KILL.
stop_pids() {
  local file="$dir/$component.pids" pid
  [[ -f "$file" ]] || return 0
  for pid in $(tac "$file"); do
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 1 20); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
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
