#pragma once

// The constant record the application is built from: identity, windows, plugin
// configuration, permission set and page assets. The program fills it once at start-up.

#include "shell/acl.hpp"
#include "shell/assets.hpp"
#include "shell/permission_catalogue.hpp"
#include "shell/window_config.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::shell {

struct SemanticVersion {
    uint64_t major { 0 };
    uint64_t minor { 0 };
    uint64_t patch { 0 };

    bool operator==(SemanticVersion const&) const = default;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string short_name;
};

// The colours of the lists a page's drop-down opens. GTK draws those lists itself, in its
// theme, unless told otherwise; values are CSS colours ("#1a1a1a").
struct OptionListColors {
    std::string background;
    std::string text;
    std::string highlight_background;
    std::string highlight_text;
};

struct Image {
    uint32_t width { 0 };
    uint32_t height { 0 };
    std::vector<uint8_t> rgba;
};

struct Context {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    std::string dev_url;
    std::string frontend_dist;
    std::vector<std::string> bundle_icons;
    std::optional<std::string> content_security_policy;
    // Plugin name → configuration, keys in their written order.
    nlohmann::ordered_json plugins;
    PackageInfo package;
    std::map<std::string, PermissionCatalogue> catalogues;
    PermissionSet permissions;
    std::shared_ptr<AssetTable const> assets;
    Image default_window_icon;
    std::optional<OptionListColors> option_lists;
};

}
