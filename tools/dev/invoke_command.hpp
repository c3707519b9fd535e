#pragma once

#include <string>
#include <vector>

namespace tessaryn::dev {

// `tessaryn-dev invoke <command> [<json-args>]`: one page command through the real
// dispatcher; the last line is {"ok":true,"value":<json>} or {"ok":false,"error":"<text>"}.
// Returns 0 whatever the command answered, 2 for a usage error.
int run_invoke_command(std::vector<std::string> const& args);

}
