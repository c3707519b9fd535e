# The unit and integration tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
scripts/build asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan -j "$(nproc)"
