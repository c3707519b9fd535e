#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::shell {

// One permission catalogue: its commands (each with "allow-" and "deny-" permissions named
// after it) and the permission names of its "default" set. A plugin keeps its own beside it.
//
//     catalogue_granting({ "exit", "restart" }, { "restart" }); // default: "allow-restart"
struct PermissionCatalogue {
    std::vector<std::string> commands;
    std::vector<std::string> default_set;
};

// The permission that allows one command: "allow-" and the name with dashes for underscores.
[[nodiscard]] std::string allow_permission(std::string_view command);

// A catalogue of the commands whose default set allows `granted` (some of them).
[[nodiscard]] PermissionCatalogue catalogue_granting(
    std::vector<std::string> commands, std::vector<std::string> const& granted);
// A catalogue whose default set allows every one of its commands.
[[nodiscard]] PermissionCatalogue catalogue_granting_all(std::vector<std::string> commands);

}
