# The program in Wayland sessions: sway on its headless backend (as an unprivileged user)
# with a GTK text field running natively on Wayland; and a session whose compositor offers
# none of the protocols (only XWayland), where the test portal takes the paste keystroke.
# Both on a session bus that starts no service: the tests put their own portal on the
# portal's name, which the real xdg-desktop-portal would hold for the rest of the bus's
# life once anything on a bus that can start it had started it (a GTK program does).
set -euo pipefail
scripts/build debug
cmake --build build/debug --target e2e_wayland >/dev/null

TEST_ENV_DBUS_ACTIVATION=0 scripts/test-env -c dbus,sway,pulse,paste-target -- ctest --preset debug -L e2e -R WaylandDictation --output-on-failure
TEST_ENV_DBUS_ACTIVATION=0 scripts/test-env -c dbus,x11,pulse,paste-target -- ctest --preset debug -L e2e -R PortalRemoteDesktop --output-on-failure
