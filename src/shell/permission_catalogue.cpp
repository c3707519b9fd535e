#include "shell/permission_catalogue.hpp"

#include <algorithm>

namespace tessaryn::shell {

std::string allow_permission(std::string_view command)
{
    std::string name = "allow-" + std::string(command);
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

PermissionCatalogue catalogue_granting(std::vector<std::string> commands, std::vector<std::string> const& granted)
{
    std::vector<std::string> defaults;
    for (auto const& command : granted)
        defaults.push_back(allow_permission(command));
    return { std::move(commands), std::move(defaults) };
}

PermissionCatalogue catalogue_granting_all(std::vector<std::string> commands)
{
    auto granted = commands;
    return catalogue_granting(std::move(commands), granted);
}

}
