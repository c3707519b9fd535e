#pragma once

#include "base/error/error.hpp"
#include "updater/semver.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::updater {

// The platform key of this build in a release manifest's "platforms" object.
inline constexpr std::string_view PLATFORM = "linux-x86_64";

// One release as the update site describes it.
struct Release {
    Version version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    // Where the package is downloaded from, and its minisign signature (the base64 of the
    // .minisig file).
    std::string url;
    std::string signature;
};

// Reads a release manifest:
//
//     { "version": "0.6.0", "notes": "…", "pub_date": "2026-12-01T10:00:00Z",
//       "platforms": { "linux-x86_64": { "url": "https://…", "signature": "…" } } }
//
// The platform's entry gives "url" and "signature"; a manifest without one may carry
// them at its top level. Every field is checked for its type and size, so a hostile
// manifest is refused here, before anything is downloaded.
[[nodiscard]] Result<Release> parse_manifest(std::string_view body, std::string_view platform = PLATFORM);

}
