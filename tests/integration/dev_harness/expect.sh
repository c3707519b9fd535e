# Sourced by the harness scripts: `expect NAME EXPECTED ACTUAL` prints ok or FAILED with
# both values, and counts them in $passed and $failures.
failures=0
passed=0

expect() {
  local name=$1 expected=$2 actual=$3
  if [[ "$actual" == "$expected" ]]; then
    echo "ok - $name"
    passed=$((passed + 1))
  else
    echo "FAILED - $name"; echo "  expected: $expected"; echo "  actual:   $actual"
    failures=$((failures + 1))
  fi
}
