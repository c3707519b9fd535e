#include "core/system/os_error.hpp"

#include <fmt/format.h>

#include <cstring>

namespace tessaryn {

Error os_error(int number)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in the buffer.
    char const* text = strerror_r(number, buffer, sizeof buffer);
    return Error(fmt::format("{} (os error {})", text, number));
}

}
