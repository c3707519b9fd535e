#include "engine/page_warmer.hpp"

#include "engine/pages.hpp"

#include <cstddef>
#include <system_error>

namespace tessaryn::engine {

namespace {

    // How often the thread looks whether it was asked to stop.
    constexpr size_t PAGES_BETWEEN_CHECKS = 512;

    void touch_pages(std::stop_token const& stop, std::span<uint8_t const> bytes)
    {
        auto const volatile* data = bytes.data();
        for (size_t at = 0; at < bytes.size(); at += pages::SMALL_PAGE) {
            (void)data[at];
            if (at / pages::SMALL_PAGE % PAGES_BETWEEN_CHECKS == 0 && stop.stop_requested())
                return;
        }
    }

}

PageWarmer::PageWarmer(std::span<uint8_t const> bytes, int run_threads)
{
    if (bytes.empty() || std::thread::hardware_concurrency() <= static_cast<unsigned>(run_threads))
        return;
    try {
        m_thread = std::jthread([bytes](std::stop_token const& stop) { touch_pages(stop, bytes); });
    } catch (std::system_error const&) {
        // No thread to spare: the run's threads take each page's first use themselves.
    }
}

}
