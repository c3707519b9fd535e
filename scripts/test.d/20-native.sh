# Unit and integration tests of the native code (debug build).
set -euo pipefail
scripts/build debug
ctest --preset debug -j "$(nproc)" --label-exclude e2e
