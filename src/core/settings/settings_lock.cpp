#include "core/settings/settings_lock.hpp"

namespace tessaryn::settings {

std::recursive_mutex& settings_writer_lock()
{
    static std::recursive_mutex lock;
    return lock;
}

}
