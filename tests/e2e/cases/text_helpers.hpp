#pragma once

// Small text helpers every end-to-end test uses: the environment, a whole file, a substring.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tessaryn::e2e {

// The variable's value, empty when it is unset.
inline std::string env(char const* name)
{
    char const* value = std::getenv(name);
    return value ? value : "";
}

// The whole file, empty when it cannot be read.
inline std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), {} };
}

inline bool contains(std::string const& text, std::string const& part)
{
    return text.find(part) != std::string::npos;
}

}
