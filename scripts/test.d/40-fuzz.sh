# The readers of outside text and files under libFuzzer, starting from the committed
# corpora, each for its share of one budget (TESSARYN_FUZZ_BUDGET seconds, default 100):
# the settings file, page-command arguments, HTTP replies, recorded WAV clips, speech
# model files and the update manifest with its signature. Any crash, failed round trip
# or broken promise of a reader fails the step.
set -euo pipefail
if [[ ! -f build/fuzz/CMakeCache.txt ]]; then
  cmake --preset fuzz >/dev/null
fi
# target, share of the budget in percent, longest input, further options
plan=(
  "config_fuzz 25 4096"
  "command_args_fuzz 10 4096"
  "http_reply_fuzz 15 4096"
  "wav_fuzz 10 4096"
  # Inputs are packed model files of up to 1 MiB, which may ask for no single allocation
  # of more than 32 MiB. Each load costs tens of milliseconds, so replaying the corpus
  # takes about half of this share.
  "model_file_fuzz 25 16384 -malloc_limit_mb=32"
  "update_manifest_fuzz 15 8192"
)
targets=()
for entry in "${plan[@]}"; do
  targets+=("${entry%% *}")
done
cmake --build build/fuzz --target "${targets[@]}" -j "${TESSARYN_JOBS:-$(nproc)}"
budget=${TESSARYN_FUZZ_BUDGET:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for entry in "${plan[@]}"; do
  read -r target share max_len options <<<"$entry"
  name=${target%_fuzz}
  seconds=$((budget * share / 100))
  ((seconds > 0)) || seconds=1
  dict=()
  [[ -f tests/fuzz/dict/$name.dict ]] && dict=("-dict=tests/fuzz/dict/$name.dict")
  # New inputs go to a scratch folder; the committed corpus is only read.
  mkdir -p "$work/$target"
  status=0
  # shellcheck disable=SC2086 # the further options are words
  build/fuzz/tests/fuzz/$target -max_total_time="$seconds" -max_len="$max_len" ${options:-} "${dict[@]}" \
    -print_final_stats=1 -artifact_prefix="$work/$target/" "$work/$target" "tests/fuzz/corpus/$name" \
    >"$work/$target.log" 2>&1 || status=$?
  if ((status)); then
    tail -n 80 "$work/$target.log"
    echo "$target failed (exit $status)"
    exit "$status"
  fi
  echo "== $target ($seconds s)"
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$work/$target.log" || true
  tail -n 6 "$work/$target.log"
done
