#pragma once

// The tray when the desktop has none: the icon's record without anything on screen.

#include "shell/gtk/shell_tray.hpp"
#include "shell/tray.hpp"

#include <string>

namespace tessaryn::shell {

class HiddenTray final : public ShellTray {
public:
    explicit HiddenTray(std::string id)
        : m_id(std::move(id))
    {
    }

    std::string const& id() const override { return m_id; }
    bool is_shown() const override { return false; }
    [[nodiscard]] Result<void> set_tooltip(std::string_view) override { return {}; }
    bool activate_item(std::string_view) override { return false; }

private:
    std::string m_id;
};

}
