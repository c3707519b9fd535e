# The dictation end to end under a virtual desktop: a D-Bus session bus of its own (so
# that GTK starts none that outlives the run), X server and window manager, a PulseAudio
# virtual microphone and a paste target window.
set -euo pipefail
scripts/build debug
cmake --build build/debug --target e2e_dictation e2e_dictation_app >/dev/null

scripts/test-env -c dbus,x11,pulse,paste-target -- ctest --preset debug -L e2e -R '^(DictationEndToEnd|X11WindowsEndToEnd)\.' --output-on-failure
# The program itself, on a session bus with no Secret Service to start: dictating, and its
# hotkeys (keyboard layouts, `tessaryn --toggle` while the sound server hangs).
TEST_ENV_DBUS_ACTIVATION=0 scripts/test-env -c dbus,x11,pulse,paste-target -- \
  ctest --preset debug -L e2e -R '^(AppDictationEndToEnd|AppHotkeyEndToEnd)\.' --output-on-failure
