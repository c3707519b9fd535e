#pragma once

#include "base/error/error.hpp"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::updater {

// A semantic version (major.minor.patch, optional pre-release, optional build metadata)
// ordered by the precedence rules of semver 2.0.0: build metadata is ignored, and a
// pre-release sorts before its release.
//
//     auto newer = parse_version("0.6.0-beta.2");
//     if (newer && *newer > *parse_version("0.5.1")) { ... }
struct Version {
    uint64_t major { 0 };
    uint64_t minor { 0 };
    uint64_t patch { 0 };
    std::vector<std::string> pre_release;
    std::string build;

    [[nodiscard]] std::string to_string() const;
    [[nodiscard]] std::strong_ordering operator<=>(Version const& other) const;
    [[nodiscard]] bool operator==(Version const& other) const { return (*this <=> other) == 0; }
};

// Accepts one leading "v" ("v1.2.3"), as release tags often carry it.
[[nodiscard]] Result<Version> parse_version(std::string_view text);

}
