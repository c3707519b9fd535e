# The program in Wayland sessions: sway on its headless backend (as an unprivileged user)
# with a GTK text field running natively on Wayland; and a session whose compositor offers
# none of the protocols (only XWayland), where the test portal takes the paste keystroke.
set -euo pipefail
scripts/build debug
cmake --build build/debug --target e2e_wayland >/dev/null

# A bus that starts no service: with the real portal installed, the program's GTK would
# start it, and it would keep the name the test portal takes.
TEST_ENV_DBUS_ACTIVATION=0 scripts/test-env -c dbus,sway,pulse,paste-target -- \
  ctest --preset debug -L e2e -R WaylandDictation --output-on-failure
scripts/test-env -c dbus,x11,pulse -- ctest --preset debug -L e2e -R PortalRemoteDesktop --output-on-failure
