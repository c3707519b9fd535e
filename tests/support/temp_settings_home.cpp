#include "support/temp_settings_home.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tessaryn::test_support {

namespace {

    constexpr char const* VARIABLES[4] = { "XDG_CONFIG_HOME", "HOME", "OPENAI_API_KEY", "ANTHROPIC_API_KEY" };

}

TempSettingsHome::TempSettingsHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaryn-settings-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    for (int i = 0; i < 4; ++i) {
        if (char const* value = std::getenv(VARIABLES[i]))
            m_saved[i] = value;
    }
    setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
    setenv("HOME", m_root.c_str(), 1);
    unsetenv("OPENAI_API_KEY");
    unsetenv("ANTHROPIC_API_KEY");
}

TempSettingsHome::~TempSettingsHome()
{
    for (int i = 0; i < 4; ++i) {
        if (m_saved[i])
            setenv(VARIABLES[i], m_saved[i]->c_str(), 1);
        else
            unsetenv(VARIABLES[i]);
    }
    std::error_code ignored;
    std::filesystem::permissions(
        m_root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_root, ignored);
}

std::optional<std::string> TempSettingsHome::read_config() const
{
    std::ifstream file(config_file(), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

void TempSettingsHome::write_config(std::string const& text) const
{
    std::filesystem::create_directories(config_file().parent_path());
    std::ofstream(config_file(), std::ios::binary) << text;
}

}
