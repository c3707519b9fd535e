#pragma once

#include <string>

namespace tessaryn {

// "401 Unauthorized"; "599 <unknown status code>" for a code without a standard phrase.
[[nodiscard]] std::string status_text(long status);

}
