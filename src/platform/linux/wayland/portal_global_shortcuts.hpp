#pragma once

#include "shell/global_shortcuts.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

// GLib's own declaration, so this header needs no GLib include.
typedef struct _GVariant GVariant;

namespace tessaryn::platform::wayland {

// "CTRL+SHIFT+r": a shortcut as the XDG shortcuts format writes a trigger; none for a key
// code without a key symbol.
[[nodiscard]] std::optional<std::string> xdg_trigger(shell::Shortcut const& shortcut);

// The shortcuts a portal answer lists ("shortcuts": a(sa{sv})) with their
// "trigger_description", which is none where the answer gives none.
[[nodiscard]] std::map<std::string, std::optional<std::string>> answered_shortcuts(GVariant* results);

// The session's handle token. KDE names the shortcuts' group in System Settings after it
// and keeps the key the user assigns there under that name from one run to the next.
inline constexpr char const* SHORTCUTS_SESSION_TOKEN = "Tessaryn";

// Global shortcuts through the desktop portal's GlobalShortcuts interface: one session,
// offered the registered shortcuts when it is created (KDE makes them its own only then)
// and bound in it with their combination as the preferred trigger (the desktop may ask
// the user and choose another); Activated and Deactivated are presses and releases. A
// registration returns at once; the portal answers later. A shortcut counts as bound
// only when the answer lists it, and as heard only when the desktop gave it a key. A
// portal that is missing, refuses, binds less than asked, or does not answer a request
// within the time-out gives one warning, and from then on the shortcuts go to the next
// layer (made on first use; none makes every registration an error). Main thread only,
// but reach() may be asked from any thread.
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
    [[nodiscard]] platform::KeyReach reach(shell::Shortcut const& shortcut) const override;
    void on_reach_changed(std::function<void()> listener) override;

    // Whether the shortcuts went to the next layer.
    [[nodiscard]] bool fell_back() const;

private:
    struct Portal;
    enum class Binding {
        Unbound,
        Asking,
        Bound,
    };

    void rebind();
    // The bus connection and the Activated/Deactivated/ShortcutsChanged subscriptions,
    // made once; false (after giving up) when there is no session bus.
    bool connect_portal();
    // Sends a portal request whose answer comes as Response on its Request object, within
    // the time-out.
    void send_request(char const* method, GVariant* parameters, std::string const& token,
        std::function<void(uint32_t, GVariant*)> on_response);
    void bind_shortcuts(char const* session, std::vector<shell::Shortcut> const& shortcuts);
    // Asks which bound shortcuts have a key; `answered` is the portal's own word on it.
    void check_keys(std::map<std::string, std::optional<std::string>> answered);
    void settle_keys(std::set<std::string> without_key);
    void give_up(std::string const& reason);
    void activated(std::string const& session, std::string const& id, bool pressed);
    void shortcuts_changed(std::string const& session, GVariant* shortcuts);
    void set_binding(Binding binding, std::set<std::string> without_key = {});
    void reach_changed();

    shell::ShortcutHandler m_handler;
    FallbackFactory m_make_fallback;
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<Portal> m_portal;
    std::function<void()> m_reach_listener;
    // What reach() reads, under the lock: the registered shortcuts, how far the binding
    // got, which bound ones have no key, and the next layer once given up.
    mutable std::mutex m_mutex;
    std::vector<shell::Shortcut> m_registered;
    Binding m_binding { Binding::Unbound };
    std::set<std::string> m_without_key;
    bool m_gave_up { false };
    std::shared_ptr<shell::GlobalShortcuts> m_fallback;
    // Counts the bindings, so that a late answer about an earlier one is known.
    unsigned m_generation { 0 };
    // Whether this binding's missing key was said in the log already.
    bool m_said_without_key { false };
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

}
