# The program against real desktop programs: GNOME Shell and KWin headless with the real
# desktop portal, sway with foot and waybar, X11 with xterm, xfce4-terminal and
# xfce4-panel. Installs their packages first (scripts/packages/real-desktops/*.txt, which
# scripts/setup does not read: they are large and only this step needs them).
#
# Adding a test: put a GoogleTest file in tests/e2e/real-desktops/cases/ (it joins the
# e2e_real_desktops executable, label real-desktop-e2e) and start its suite's name with
# the environment it needs, from the table below: GnomePaste.IntoAGtkField runs under
# GNOME Shell, X11Hotkeys.AltGrOnGerman under X11. A suite whose name ends in AtLogin
# (KwinPasteAtLogin) gets a fresh environment for each of its tests, with the portal
# activatable but not yet running (TEST_ENV_PORTAL=activatable), as right after login;
# the other tests of an environment share one, with the portal already running. For a
# parameterized suite, name the instantiation after the environment too or leave the
# suite's name first (INSTANTIATE_TEST_SUITE_P(X11, X11Terminals, ...)). A new
# environment is a new row. The drivers are described in tests/e2e/real-desktops/README.md.
set -euo pipefail

# environment (suite prefix) : scripts/test-env components
environments=(
  "Gnome:dbus,gnome,pulse,paste-target"
  "Kwin:dbus,kwin,pulse,paste-target"
  "Sway:dbus,sway,pulse"
  "X11:dbus,x11,pulse,paste-target"
)

install_packages() {
  local wanted missing=() package
  mapfile -t wanted < <(cat scripts/packages/real-desktops/*.txt | sed 's/#.*//' | awk 'NF { print $1 }' | sort -u)
  for package in "${wanted[@]}"; do
    [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" == "install ok installed" ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "real desktops: installing ${#missing[@]} Debian packages"
  local sudo_cmd=()
  ((EUID == 0)) || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# The names of the real-desktop tests whose names match REGEX.
tests_matching() {
  ctest --preset debug -N -L real-desktop -R "$1" | sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p' | sed 's/ *#.*$//'
}

# A test's name as a ctest regex of that name alone (a parameterized test's ctest name
# goes on with "  # GetParam() = ...").
exactly() {
  printf '^%s( |$)' "$(printf '%s' "$1" | sed 's/[][\\.^$*+?(){}|]/\\&/g')"
}

install_packages
# Configured again: the KWin fake input client is built once plasma-wayland-protocols is there.
cmake --preset debug >/dev/null
scripts/build debug >/dev/null

failed=0
for row in "${environments[@]}"; do
  name=${row%%:*} components=${row#*:}
  shared="^([A-Za-z0-9_]+/)?${name}[A-Za-z0-9_]*\."
  at_login="^([A-Za-z0-9_]+/)?${name}[A-Za-z0-9_]*AtLogin\."
  if [[ -n "$(tests_matching "$shared" | grep -Ev "$at_login" || true)" ]]; then
    echo "--- $name ($components)"
    scripts/test-env -c "$components" -- \
      ctest --preset debug -L real-desktop -R "$shared" -E "$at_login" --output-on-failure || failed=1
  fi
  while read -r test; do
    [[ -n "$test" ]] || continue
    echo "--- $name at login: $test"
    TEST_ENV_PORTAL=activatable scripts/test-env -c "$components" -- \
      ctest --preset debug -L real-desktop -R "$(exactly "$test")" --output-on-failure || failed=1
  done < <(tests_matching "$at_login")
done
exit $failed
