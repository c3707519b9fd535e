# The settings reader under libFuzzer for a bounded time (TESSARYN_FUZZ_SECONDS, default
# 60), starting from the committed corpus; any crash or failed round trip fails the step.
set -euo pipefail
if [[ ! -f build/fuzz/CMakeCache.txt ]]; then
  cmake --preset fuzz >/dev/null
fi
cmake --build build/fuzz --target config_fuzz -j "${TESSARYN_JOBS:-$(nproc)}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# New inputs go to the scratch folder; the committed corpus is only read.
status=0
build/fuzz/tests/fuzz/config_fuzz -max_total_time="${TESSARYN_FUZZ_SECONDS:-60}" -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work" tests/fuzz/corpus/config >"$work/fuzz.log" 2>&1 || status=$?
if ((status)); then
  tail -n 80 "$work/fuzz.log"
  echo "config_fuzz failed (exit $status)"
  exit "$status"
fi
tail -n 6 "$work/fuzz.log"
