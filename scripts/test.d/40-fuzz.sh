# The readers of outside text under libFuzzer for a bounded time each, starting from the
# committed corpora: the settings file (TESSARYN_FUZZ_SECONDS, default 60), page-command
# arguments and HTTP replies (TESSARYN_FUZZ_SHORT_SECONDS, default 20). Any crash, failed
# round trip or broken promise of a reader fails the step.
set -euo pipefail
if [[ ! -f build/fuzz/CMakeCache.txt ]]; then
  cmake --preset fuzz >/dev/null
fi
targets=(config_fuzz command_args_fuzz http_reply_fuzz)
cmake --build build/fuzz --target "${targets[@]}" -j "${TESSARYN_JOBS:-$(nproc)}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  corpus=tests/fuzz/corpus/${target%_fuzz}
  seconds=${TESSARYN_FUZZ_SHORT_SECONDS:-20}
  [[ $target == config_fuzz ]] && seconds=${TESSARYN_FUZZ_SECONDS:-60}
  # New inputs go to a scratch folder; the committed corpus is only read.
  mkdir -p "$work/$target"
  status=0
  build/fuzz/tests/fuzz/$target -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$work/$target/" "$work/$target" "$corpus" >"$work/$target.log" 2>&1 || status=$?
  if ((status)); then
    tail -n 80 "$work/$target.log"
    echo "$target failed (exit $status)"
    exit "$status"
  fi
  echo "== $target"
  tail -n 6 "$work/$target.log"
done
