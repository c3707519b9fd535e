#include "driver_app_handle.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>

namespace tessaryn::e2e {

namespace {

    auto const STARTED = std::chrono::steady_clock::now();

    class DriverWindow final : public shell::Window {
    public:
        DriverWindow(std::string label, bool takes_focus, std::shared_ptr<shell::EventBus> events)
            : m_label(std::move(label))
            , m_events(std::move(events))
            , m_window(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)))
        {
            gtk_window_set_title(m_window, m_label.c_str());
            gtk_window_set_default_size(m_window, takes_focus ? 640 : 360, takes_focus ? 480 : 72);
            if (!takes_focus) {
                gtk_window_set_decorated(m_window, FALSE);
                gtk_window_set_accept_focus(m_window, FALSE);
                gtk_window_set_focus_on_map(m_window, FALSE);
                gtk_window_set_keep_above(m_window, TRUE);
                gtk_window_set_skip_taskbar_hint(m_window, TRUE);
            }
            gtk_widget_realize(GTK_WIDGET(m_window));
        }

        std::string const& label() const override { return m_label; }

        Result<void> show() override
        {
            gtk_widget_show(GTK_WIDGET(m_window));
            int x = 0, y = 0;
            gtk_window_get_position(m_window, &x, &y);
            print_line({ { "window", m_label }, { "op", "show" }, { "x", x }, { "y", y } });
            return {};
        }

        Result<void> hide() override
        {
            gtk_widget_hide(GTK_WIDGET(m_window));
            print_line({ { "window", m_label }, { "op", "hide" } });
            return {};
        }

        Result<void> set_focus() override
        {
            gtk_window_present(m_window);
            return {};
        }

        Result<bool> is_visible() const override { return gtk_widget_get_visible(GTK_WIDGET(m_window)) != FALSE; }

        Result<void> set_position(shell::LogicalPosition position) override
        {
            gtk_window_move(m_window, static_cast<int>(position.x), static_cast<int>(position.y));
            print_line({ { "window", m_label }, { "op", "move" }, { "x", position.x }, { "y", position.y } });
            return {};
        }

        Result<void> emit(std::string_view event, nlohmann::ordered_json const& payload) override
        {
            print_line({ { "event", event }, { "payload", payload }, { "through", m_label } });
            m_events->dispatch(event, shell::to_json_text(payload));
            return {};
        }

        shell::NativeWindow* native() override { return nullptr; }

    private:
        std::string m_label;
        std::shared_ptr<shell::EventBus> m_events;
        GtkWindow* m_window;
    };

    class DriverTray final : public shell::TrayIcon {
    public:
        std::string const& id() const override { return m_id; }
        Result<void> set_tooltip(std::string_view text) override
        {
            print_line({ { "tooltip", text } });
            return {};
        }

    private:
        std::string m_id { "main" };
    };

}

void print_line(nlohmann::json line)
{
    static std::mutex mutex;
    auto now = std::chrono::steady_clock::now();
    line["ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(now - STARTED).count();
    // The monotonic clock is shared by every process: tests compare it with their own.
    line["mono_us"] = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::lock_guard lock(mutex);
    std::fputs((line.dump() + "\n").c_str(), stdout);
    std::fflush(stdout);
}

DriverAppHandle::DriverAppHandle()
    : m_events(std::make_shared<shell::EventBus>())
    , m_main(std::make_shared<DriverWindow>("main", true, m_events))
    , m_hud(std::make_shared<DriverWindow>("hud", false, m_events))
    , m_tray(std::make_shared<DriverTray>())
{
}

DriverAppHandle::~DriverAppHandle() = default;

Result<void> DriverAppHandle::broadcast(
    std::string_view event, nlohmann::ordered_json const& payload, std::string_view kind)
{
    nlohmann::json line { { "event", event }, { "payload", payload } };
    if (!kind.empty())
        line["kind"] = kind;
    print_line(std::move(line));
    m_events->dispatch(event, shell::to_json_text(payload), std::string(kind));
    return {};
}

std::shared_ptr<shell::Window> DriverAppHandle::get_window(std::string_view label)
{
    if (label == "main")
        return m_main;
    if (label == "hud")
        return m_hud;
    return nullptr;
}

std::shared_ptr<shell::TrayIcon> DriverAppHandle::tray_by_id(std::string_view id)
{
    return id == "main" ? m_tray : nullptr;
}

void DriverAppHandle::run_on_main_thread(std::function<void()> closure)
{
    auto* heap = new std::function<void()>(std::move(closure));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool DriverAppHandle::is_main_thread() const
{
    return g_main_context_is_owner(g_main_context_default()) != FALSE;
}

Result<shell::PhysicalPosition> DriverAppHandle::cursor_position()
{
    auto* seat = gdk_display_get_default_seat(gdk_display_get_default());
    int x = 0, y = 0;
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
    return shell::PhysicalPosition { double(x), double(y) };
}

Result<std::vector<shell::Monitor>> DriverAppHandle::available_monitors()
{
    std::vector<shell::Monitor> monitors;
    auto* display = gdk_display_get_default();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        auto* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle area {};
        gdk_monitor_get_geometry(monitor, &area);
        int scale = gdk_monitor_get_scale_factor(monitor);
        monitors.push_back({ gdk_monitor_get_model(monitor) ? gdk_monitor_get_model(monitor) : "",
            { double(area.x * scale), double(area.y * scale) },
            { double(area.width * scale), double(area.height * scale) }, double(scale) });
    }
    return monitors;
}

void DriverAppHandle::exit(int)
{
    gtk_main_quit();
}

}
