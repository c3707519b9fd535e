# clang-tidy (.clang-tidy: a few bug-prone checks and the function-size limit) over the C++
# files under src/ that the last five commits touched (at most 40), or every one with TESSARYN_TIDY_ALL=1.
# Uses the debug build's compile commands (step 20 builds it).
set -euo pipefail
scripts/build debug >/dev/null
if [[ "${TESSARYN_TIDY_ALL:-0}" == 1 ]]; then
  mapfile -t files < <(git ls-files 'src/*.cpp')
else
  base=$(git rev-list --max-count=1 --skip="${TESSARYN_TIDY_COMMITS:-5}" HEAD 2>/dev/null || true)
  if [[ -n "$base" ]]; then
    mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- 'src/*.cpp')
  else
    mapfile -t files < <(git ls-files 'src/*.cpp')
  fi
fi
# The SIMD kernels use CPU-feature builtins this clang does not know; the compiler checks them.
mapfile -t files < <(printf '%s\n' "${files[@]}" | grep -v -E '^src/engine/kernels_|^$' || true)
((${#files[@]})) || { echo "tidy: no C++ file changed"; exit 0; }
# At most TESSARYN_TIDY_MAX files (default 40) keep the step within a few minutes on two cores.
[[ "${TESSARYN_TIDY_ALL:-0}" == 1 ]] || files=("${files[@]:0:${TESSARYN_TIDY_MAX:-40}}")
echo "tidy: ${#files[@]} files"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Clang before 19 hides libstdc++'s <expected> unless told that its concepts are complete.
if ! printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy-16 -p build/debug --quiet \
  --extra-arg=-std=c++2b --extra-arg=-D__cpp_concepts=202002L --extra-arg=-Wno-builtin-macro-redefined \
  --extra-arg=-Wno-macro-redefined --extra-arg=-w >"$log" 2>&1; then
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated|^Suppressed|^Use -header-filter' "$log" | head -n 200
  echo "tidy: clang-tidy found problems"
  exit 1
fi
echo "tidy: clean"
