#pragma once

#include "shell/global_shortcuts.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace tessaryn::headless {

// Global shortcuts that only remember what is registered, with the X11 plugin's answers
// for a second registration and for removing an unknown one. Tests can make
// registrations fail as a key combination taken by another program would.
//
//     RecordingGlobalShortcuts shortcuts;
//     shortcuts.refuse({ shell::SHORTCUT_SUPER, "Space" }, "the shortcut is taken by another program");
class RecordingGlobalShortcuts final : public shell::GlobalShortcuts {
public:
    [[nodiscard]] Result<void> register_shortcut(shell::Shortcut const& shortcut) override;
    [[nodiscard]] Result<void> unregister(shell::Shortcut const& shortcut) override;
    [[nodiscard]] Result<void> unregister_all() override;
    [[nodiscard]] bool is_registered(shell::Shortcut const& shortcut) const override;
    [[nodiscard]] std::vector<shell::Shortcut> registered() const override;
    [[nodiscard]] platform::KeyReach reach(shell::Shortcut const& shortcut) const override;
    void on_reach_changed(std::function<void()> listener) override;

    // The registered shortcuts are heard so from now on, as a desktop that answers later
    // says; the listener is told.
    void set_reach(platform::KeyReach reach);
    // The next register_shortcut fails with this text, whatever it registers.
    void fail_next_registration(std::string message);
    // Every registration of this shortcut fails with this text.
    void refuse(shell::Shortcut const& shortcut, std::string message);

private:
    mutable std::mutex m_mutex;
    std::vector<shell::Shortcut> m_registered;
    std::string m_next_failure;
    std::vector<std::pair<shell::Shortcut, std::string>> m_refused;
    platform::KeyReach m_reach { platform::KeyReach::AllWindows };
    std::function<void()> m_reach_listener;
};

}
