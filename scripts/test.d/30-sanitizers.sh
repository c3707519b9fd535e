# The unit and integration tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# The preset builds at -O1 with line tables only (-g1): enough for the reports' stack
# traces, and about 40% less compile time than -O2 -g, which made this step half the run.
set -euo pipefail
scripts/build asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan -j "$(nproc)"
