#include "core/managed_cloud/session_guard.hpp"

#include <cassert>

namespace tessaryn::session_guard {

namespace {

    struct Guard {
        std::mutex mutex;
        uint64_t generation { 0 };
    };

    Guard& guard()
    {
        static Guard instance;
        return instance;
    }

}

std::unique_lock<std::mutex> lock()
{
    return std::unique_lock(guard().mutex);
}

uint64_t generation(std::unique_lock<std::mutex> const& held)
{
    assert(held.owns_lock() && held.mutex() == &guard().mutex);
    (void)held;
    return guard().generation;
}

void start_new_generation(std::unique_lock<std::mutex> const& held)
{
    assert(held.owns_lock() && held.mutex() == &guard().mutex);
    (void)held;
    ++guard().generation;
}

}
