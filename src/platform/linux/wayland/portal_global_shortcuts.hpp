#pragma once

#include "shell/global_shortcuts.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

// GLib's own declaration, so this header needs no GLib include.
typedef struct _GVariant GVariant;

namespace tessaryn::platform::wayland {

// "CTRL+SHIFT+r": a shortcut as the XDG shortcuts format writes a trigger; none for a key
// code without a key symbol.
[[nodiscard]] std::optional<std::string> xdg_trigger(shell::Shortcut const& shortcut);

// Global shortcuts through the desktop portal's GlobalShortcuts interface: one session,
// the registered shortcuts bound in it with their combination as the preferred trigger
// (the desktop may ask the user and choose another), Activated and Deactivated as presses
// and releases. A registration returns at once; the portal answers later. A portal that
// is missing, refuses, or does not answer a request within the time-out gives one
// warning, and from then on the shortcuts go to the next layer (made on first use; none
// makes every registration an error). Main thread only.
class PortalGlobalShortcuts final : public shell::GlobalShortcuts {
public:
    using FallbackFactory = std::function<std::shared_ptr<shell::GlobalShortcuts>()>;

    PortalGlobalShortcuts(shell::ShortcutHandler handler, FallbackFactory fallback,
        std::chrono::milliseconds timeout = std::chrono::seconds(2));
    ~PortalGlobalShortcuts() override;

    [[nodiscard]] Result<void> register_shortcut(shell::Shortcut const& shortcut) override;
    [[nodiscard]] Result<void> unregister(shell::Shortcut const& shortcut) override;
    [[nodiscard]] Result<void> unregister_all() override;
    [[nodiscard]] bool is_registered(shell::Shortcut const& shortcut) const override;
    [[nodiscard]] std::vector<shell::Shortcut> registered() const override;

    // Whether the shortcuts went to the next layer.
    [[nodiscard]] bool fell_back() const;

private:
    struct Portal;
    void rebind();
    // The bus connection and the Activated/Deactivated subscriptions, made once; false
    // (after giving up) when there is no session bus.
    bool connect_portal();
    // Sends a portal request whose answer comes as Response on its Request object, within
    // the time-out.
    void send_request(char const* method, GVariant* parameters, std::string const& token,
        std::function<void(uint32_t, GVariant*)> on_response);
    void bind_shortcuts(char const* session, std::vector<shell::Shortcut> const& shortcuts);
    void give_up(std::string const& reason);
    void activated(std::string const& session, std::string const& id, bool pressed);

    shell::ShortcutHandler m_handler;
    FallbackFactory m_make_fallback;
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<Portal> m_portal;
    std::shared_ptr<shell::GlobalShortcuts> m_fallback;
    bool m_gave_up { false };
    mutable std::mutex m_mutex;
    std::vector<shell::Shortcut> m_registered;
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

}
