# Helpers shared by the test environment components (sourced, not run).

# record_pid COMPONENT DIR PID: remembers a process to stop later.
record_pid() {
  echo "$3" >>"$2/$1.pids"
}

# stop_pids COMPONENT DIR: stops the component's processes, newest first: TERM, a short
# wait, then KILL.
stop_pids() {
  local file="$2/$1.pids" pid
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
