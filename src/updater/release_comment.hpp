#pragma once

#include "updater/semver.hpp"

#include <string_view>

namespace tessaryn::updater {

// Whether a package's verified trusted comment names this release, in the form the
// release script signs: "tessaryn <version> <platform> <file name>". A genuine package
// of another version or platform must not pass for this one: the manifest that offers
// it is not signed.
[[nodiscard]] bool comment_names_release(std::string_view comment, Version const& version, std::string_view platform);

}
