#include "core/services/service_timeout.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace tessaryn {

namespace {
    constexpr auto DEFAULT_TIMEOUT = std::chrono::seconds(120);
}

std::chrono::seconds dictation_service_timeout()
{
    char const* value = std::getenv("TESSARYN_SERVICE_TIMEOUT_SECONDS");
    if (!value)
        return DEFAULT_TIMEOUT;
    std::string_view text(value);
    long seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds < 1)
        return DEFAULT_TIMEOUT;
    return std::chrono::seconds(seconds);
}

}
