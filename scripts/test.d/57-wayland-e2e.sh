# The program in a Wayland session: sway on its headless backend (as an unprivileged
# user), a private session bus, a PulseAudio virtual microphone and a GTK text field
# running natively on Wayland.
set -euo pipefail
scripts/build debug
cmake --build build/debug --target e2e_wayland >/dev/null

scripts/test-env -c dbus,sway,pulse,paste-target -- ctest --preset debug -L e2e -R WaylandDictation --output-on-failure
