#pragma once

#include "platform/linux/gtk/main_thread_poster.hpp"
#include "shell/global_shortcuts.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

union _XEvent;

namespace tessaryn::platform {

class X11EventThread;

// The global-shortcut plugin's backend: XGrabKey on the root window of a connection of
// our own (with every Caps Lock / Num Lock variant), keyed by (modifiers, W3C code).
// Presses and releases are read on that connection's thread and handed to the one
// handler on the main thread; key repeat gives no extra presses. Registration waits
// for the server, so a combination another client holds is refused at once.
//
//     auto shortcuts = std::make_shared<X11GlobalShortcuts>(
//         [&app](auto f) { app.run_on_main_thread(std::move(f)); },
//         [&app](auto const& shortcut, auto state) { handle_shortcut(app, shortcut, state); });
class X11GlobalShortcuts final : public shell::GlobalShortcuts {
public:
    // `reach`: what a grab on this X server stands for: every window on an X11 desktop,
    // only X11 windows under XWayland.
    X11GlobalShortcuts(MainThreadPoster post_to_main, shell::ShortcutHandler handler,
        platform::KeyReach reach = platform::KeyReach::AllWindows);
    ~X11GlobalShortcuts() override;

    [[nodiscard]] Result<void> register_shortcut(shell::Shortcut const& shortcut) override;
    [[nodiscard]] Result<void> unregister(shell::Shortcut const& shortcut) override;
    [[nodiscard]] Result<void> unregister_all() override;
    [[nodiscard]] bool is_registered(shell::Shortcut const& shortcut) const override;
    [[nodiscard]] std::vector<shell::Shortcut> registered() const override;
    [[nodiscard]] platform::KeyReach reach(shell::Shortcut const& shortcut) const override
    {
        return is_registered(shortcut) ? m_reach : platform::KeyReach::Nowhere;
    }

private:
    struct Grab {
        unsigned int keycode;
        unsigned int modifiers;
        bool operator<(Grab const& other) const
        {
            return std::tie(keycode, modifiers) < std::tie(other.keycode, other.modifiers);
        }
    };
    [[nodiscard]] Result<Grab> grab_for(shell::Shortcut const& shortcut);
    void ungrab(Grab grab);
    void on_event(_XEvent& event);
    // Starts the connection on first use; an error without a display.
    [[nodiscard]] Result<void> ensure_connection();

    MainThreadPoster m_post;
    shell::ShortcutHandler m_handler;
    platform::KeyReach m_reach;
    // Serialises the calls; taken before the event thread's lock.
    std::mutex m_mutex;
    // Guards the tables; taken last (the event thread holds its lock when it reads them).
    mutable std::mutex m_table_mutex;
    std::map<Grab, shell::Shortcut> m_registered;
    std::set<Grab> m_held;
    unsigned int m_num_lock_mask { 0 };
    std::unique_ptr<X11EventThread> m_thread;
    std::shared_ptr<std::atomic<bool>> m_alive { std::make_shared<std::atomic<bool>>(true) };
};

// The X keysym of a W3C key code ("KeyA", "Digit1", "Space", "F5", ...); none when unknown.
[[nodiscard]] std::optional<unsigned long> keysym_for_code(std::string_view code);

}
