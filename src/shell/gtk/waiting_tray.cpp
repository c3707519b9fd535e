#include "shell/gtk/waiting_tray.hpp"

#include "base/log/log.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/gtk_tray.hpp"
#include "shell/gtk/sni_tray.hpp"

// GtkStatusIcon is deprecated in GTK 3 but is the XEmbed tray every X11 panel hosts.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace tessaryn::shell {

namespace {

    constexpr std::string_view TARGET = log::target::SHELL_TRAY;

}

WaitingTray::WaitingTray(GtkShell& shell, TrayConfig config, bool xembed)
    : m_shell(shell)
    , m_config(std::move(config))
    , m_xembed_possible(xembed)
{
}

WaitingTray::~WaitingTray()
{
    if (m_watch)
        g_bus_unwatch_name(m_watch);
    if (m_embedded_handler && m_xembed && m_xembed->status_icon())
        g_signal_handler_disconnect(m_xembed->status_icon(), m_embedded_handler);
    if (m_bus)
        g_object_unref(m_bus);
}

Result<void> WaitingTray::start()
{
    if (m_xembed_possible) {
        m_xembed = std::make_shared<GtkTray>(m_shell, m_config);
        TRY(m_xembed->build());
        m_embedded_handler
            = g_signal_connect(m_xembed->status_icon(), "notify::embedded", G_CALLBACK(on_embedded), this);
    }
    m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (m_bus)
        m_watch = g_bus_watch_name_on_connection(
            m_bus, SniTray::WATCHER_NAME, G_BUS_NAME_WATCHER_FLAGS_NONE, on_watcher_appeared, nullptr, this, nullptr);
    return {};
}

ShellTray* WaitingTray::shown_tray() const
{
    if (m_sni)
        return m_sni.get();
    return m_shown ? m_xembed.get() : nullptr;
}

Result<void> WaitingTray::set_tooltip(std::string_view text)
{
    std::string tooltip(text);
    // Kept for a tray made later; the waiting XEmbed icon shows it once it docks.
    m_shell.run_on_main_thread([this, tooltip] { m_config.tooltip = tooltip; });
    if (m_sni)
        return m_sni->set_tooltip(text);
    return m_xembed ? m_xembed->set_tooltip(text) : Result<void> {};
}

bool WaitingTray::activate_item(std::string_view item_id)
{
    auto* tray = shown_tray();
    return tray && tray->activate_item(item_id);
}

void WaitingTray::watcher_appeared()
{
    if (m_shown)
        return;
    auto tray = std::make_shared<SniTray>(m_shell, m_config, m_bus);
    if (auto built = tray->build(); !built) {
        log::warn(
            TARGET, "Tray: a StatusNotifierWatcher came, but the item could not register: {}", built.error().message());
        return;
    }
    m_sni = std::move(tray);
    m_shown = true;
    // The XEmbed icon that waited goes; only one icon shows.
    if (m_embedded_handler)
        g_signal_handler_disconnect(m_xembed->status_icon(), m_embedded_handler);
    m_embedded_handler = 0;
    m_xembed.reset();
    log::info(TARGET, "Tray: StatusNotifierItem, registered with the StatusNotifierWatcher that came after the start");
}

void WaitingTray::xembed_embedded()
{
    if (m_shown || !m_xembed || !gtk_status_icon_is_embedded(m_xembed->status_icon()))
        return;
    m_shown = true;
    if (m_watch)
        g_bus_unwatch_name(m_watch);
    m_watch = 0;
    log::info(TARGET, "Tray: XEmbed icon, docked in the tray manager that came after the start");
}

void WaitingTray::on_watcher_appeared(GDBusConnection*, char const*, char const*, gpointer self)
{
    static_cast<WaitingTray*>(self)->watcher_appeared();
}

void WaitingTray::on_embedded(GObject*, GParamSpec*, gpointer self)
{
    static_cast<WaitingTray*>(self)->xembed_embedded();
}

}

G_GNUC_END_IGNORE_DEPRECATIONS
