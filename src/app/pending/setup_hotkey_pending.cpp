#include "app/startup.hpp"

namespace tessaryn::app {

// FIXME: setup_hotkey.cpp replaces this file as soon as the key monitor and the
// combination hotkey are part of the core (CMakeLists.txt switches automatically).
void install_saved_hotkey(shell::AppHandle&, Config const&)
{
}

}
