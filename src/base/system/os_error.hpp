#pragma once

#include "base/error/error.hpp"

#include <string>

namespace tessaryn {

// The operating system's description of an error number with the number itself:
// "No such file or directory (os error 2)".
[[nodiscard]] Error os_error(int number);
// The same text as a string, for messages that name the failed step first.
[[nodiscard]] std::string describe_os_error(int number);

}
