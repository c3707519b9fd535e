#pragma once

#include <cstdint>
#include <mutex>

// Sign-in, sign-out and token refresh all rewrite the stored session. Their writes are
// serialised here, and every sign-in or sign-out starts a new generation, so a refresh
// whose request was overtaken by one of them can tell and drop its stale session.
// The network requests themselves run outside the lock.
namespace tessaryn::session_guard {

// Held while a session is written.
[[nodiscard]] std::unique_lock<std::mutex> lock();

// The current generation; read and bumped with the lock held.
[[nodiscard]] uint64_t generation(std::unique_lock<std::mutex> const& held);
void start_new_generation(std::unique_lock<std::mutex> const& held);

}
