#pragma once

// The application context: the constant record the shell is built from.

#include "shell/context.hpp"

#include <memory>

namespace tessaryn::app {

inline constexpr char const* PRODUCT_NAME = "Tessaryn";
inline constexpr char const* VERSION = "0.5.1";
inline constexpr char const* IDENTIFIER = "com.tessaryn.desktop";

[[nodiscard]] shell::Context generated_context(std::shared_ptr<shell::AssetTable const> assets);

// The "updater" entry of the plugin configuration.
[[nodiscard]] nlohmann::ordered_json updater_configuration();

[[nodiscard]] shell::WindowConfig main_window_config();
[[nodiscard]] shell::WindowConfig hud_window_config();

// The 15 permission catalogues and the set they grant to the pages.
[[nodiscard]] std::map<std::string, shell::PermissionCatalogue> permission_catalogues();
[[nodiscard]] shell::PermissionSet granted_permissions(
    std::map<std::string, shell::PermissionCatalogue> const& catalogues);

}
