#pragma once

// A check item of the tray menu, shared by the core and whichever tray the shell shows. It
// holds the mark itself; the menu shown (a GTK menu or an exported D-Bus menu) follows it.

#include "shell/tray.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace tessaryn::shell {

class AppHandle;

class TrayCheckItem final : public CheckMenuItem {
public:
    TrayCheckItem(AppHandle& shell, std::string id, std::string label, bool enabled, bool checked);

    std::string const& id() const override { return m_id; }
    std::string const& label() const override { return m_label; }
    bool is_checked() const override { return m_checked; }
    [[nodiscard]] bool is_enabled() const { return m_enabled; }
    // Moves the mark, then tells the menus on the main thread.
    [[nodiscard]] Result<void> set_checked(bool checked) override;

    using ObserverId = uint64_t;
    // Main thread only: called with the new mark whenever set_checked changes it, until
    // forgotten (a menu forgets its observers when it goes).
    ObserverId observe(std::function<void(bool checked)> observer);
    void forget(ObserverId id);
    // A menu that moved the mark itself (a click on a GTK check item).
    void note_toggled(bool checked) { m_checked = checked; }

private:
    AppHandle& m_shell;
    std::string m_id;
    std::string m_label;
    bool m_enabled;
    std::atomic<bool> m_checked;
    ObserverId m_next_observer { 1 };
    std::map<ObserverId, std::function<void(bool)>> m_observers;
};

}
