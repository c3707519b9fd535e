# clang-tidy (.clang-tidy: a few bug-prone checks and the function-size limit) over every C++
# file under src/; TESSARYN_TIDY_COMMITS=<n> checks only the files the last n commits touched,
# for a quick look before a commit. Uses the debug build's compile commands (step 20 builds it).
# All of them cost about 20 minutes of CPU (10 on two cores), nearly all of it parsing.
set -euo pipefail
scripts/build debug >/dev/null
base=""
[[ -z "${TESSARYN_TIDY_COMMITS:-}" ]] ||
  base=$(git rev-list --max-count=1 --skip="$TESSARYN_TIDY_COMMITS" HEAD 2>/dev/null || true)
if [[ -n "$base" ]]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- 'src/*.cpp')
else
  mapfile -t files < <(git ls-files 'src/*.cpp')
fi
# The SIMD kernels use CPU-feature builtins this clang does not know; the compiler checks them.
mapfile -t files < <(printf '%s\n' "${files[@]}" | grep -v -E '^src/engine/kernels_|^$' || true)
((${#files[@]})) || { echo "tidy: no C++ file changed"; exit 0; }
echo "tidy: ${#files[@]} files"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Clang before 19 hides libstdc++'s <expected> unless told that its concepts are complete.
if ! printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 1 clang-tidy-16 -p build/debug --quiet \
  --extra-arg=-std=c++2b --extra-arg=-D__cpp_concepts=202002L --extra-arg=-Wno-builtin-macro-redefined \
  --extra-arg=-Wno-macro-redefined --extra-arg=-w >"$log" 2>&1; then
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated|^Suppressed|^Use -header-filter' "$log" | head -n 200
  echo "tidy: clang-tidy found problems"
  exit 1
fi
echo "tidy: clean"
