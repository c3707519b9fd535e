#include "base/system/os_error.hpp"

#include <fmt/format.h>

#include <cstring>

namespace tessaryn {

std::string describe_os_error(int number)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in the buffer.
    char const* text = strerror_r(number, buffer, sizeof buffer);
    return fmt::format("{} (os error {})", text, number);
}

Error os_error(int number)
{
    return Error(describe_os_error(number));
}

}
