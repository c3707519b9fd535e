# End-to-end tests: the real program under Xvfb with a window manager and a private
# D-Bus session (debug build).
set -euo pipefail
scripts/build debug
TEST_ENV_SCREEN=1920x1080x24 TEST_ENV_COMPOSITOR=0 scripts/test-env -c dbus,x11 -- \
  ctest --preset debug --label-regex e2e --label-exclude real-desktop
