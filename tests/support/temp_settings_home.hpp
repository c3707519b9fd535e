#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tessaryn::test_support {

// A fresh temporary folder used as XDG_CONFIG_HOME (and HOME) for one test; the two API
// key variables are unset. Everything is restored and removed on destruction.
//
//     TempSettingsHome home;
//     auto file = home.config_file(); // <tmp>/tessaryn/config.json
class TempSettingsHome {
public:
    TempSettingsHome();
    ~TempSettingsHome();
    TempSettingsHome(TempSettingsHome const&) = delete;
    TempSettingsHome& operator=(TempSettingsHome const&) = delete;

    [[nodiscard]] std::filesystem::path const& root() const { return m_root; }
    [[nodiscard]] std::filesystem::path config_file() const { return m_root / "tessaryn" / "config.json"; }

    // The file's text, or none when it does not exist.
    [[nodiscard]] std::optional<std::string> read_config() const;
    void write_config(std::string const& text) const;

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_saved[4];
};

}
