#pragma once

#include "base/error/error.hpp"
#include "updater/manifest.hpp"
#include "updater/semver.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::updater {

// The updater's configuration: the application context's "updater" entry.
//
//     { "active": true, "dialog": false,
//       "endpoints": ["https://…/updater/latest.json"], "pubkey": "<base64 of minisign .pub>" }
//
// Keys it does not know ("active", "dialog") are ignored.
struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey;

    [[nodiscard]] static Result<UpdaterConfig> from_json(nlohmann::json const& entry);
};

// Checks the update site for a newer release and installs it over the program's
// executable. Both operations block; run them on a worker.
class Updater {
public:
    Updater(UpdaterConfig config, Version current, std::filesystem::path executable);

    // The newer release the site offers, or none. Fetches the manifest from each
    // endpoint in turn (`TESSARYN_UPDATER_ENDPOINT` replaces the list when set).
    [[nodiscard]] Result<std::optional<Release>> check() const;

    // Downloads the package into memory, verifies its signature against the configured
    // key, and only then replaces the executable.
    [[nodiscard]] Result<void> download_and_install(Release const& release) const;

    [[nodiscard]] Version const& current_version() const { return m_current; }
    [[nodiscard]] std::filesystem::path const& executable() const { return m_executable; }

private:
    [[nodiscard]] Result<std::optional<Release>> check_endpoint(std::string const& endpoint) const;

    UpdaterConfig m_config;
    Version m_current;
    std::filesystem::path m_executable;
};

}
