// A stand-in so that test executables link while the owning area has not landed on main.
// The linker takes an archive member only for a symbol nothing else defines: once
// tessaryn_core has the real function this file is never linked. Delete it then.
#include "core/hotkey/hud.hpp"

void tessaryn::hide_hud(shell::AppHandle&) { }
