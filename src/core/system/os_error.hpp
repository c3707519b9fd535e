#pragma once

#include "core/error/error.hpp"

namespace tessaryn {

// The operating system's description of an error number with the number itself:
// "No such file or directory (os error 2)".
[[nodiscard]] Error os_error(int number);

}
