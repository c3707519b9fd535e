# End-to-end tests: the real program under Xvfb with a window manager and a private
# D-Bus session (debug build).
set -euo pipefail
scripts/build debug
TESSARYN_SCREEN=1920x1080x24 tests/e2e/with-display.sh ctest --preset debug --label-regex e2e
