#pragma once

#include <string>

namespace tessaryn {

// "401 Unauthorized"; a code without a standard reason phrase gets "<unknown status code>".
[[nodiscard]] std::string status_with_reason(long status);

}
