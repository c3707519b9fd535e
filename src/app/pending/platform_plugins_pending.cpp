#include "app/startup.hpp"

namespace tessaryn::app {

// FIXME: the notification, updater, process and global-shortcut plugins register here,
// in that order, once they are part of the build.
void register_platform_plugins(shell::Builder&)
{
}

}
