#include "support/fake_app_handle.hpp"

#include "core/runtime/runtime.hpp"

#include <algorithm>

namespace tessaryn::test_support {

Result<void> FakeGlobalShortcuts::register_shortcut(shell::Shortcut const& shortcut)
{
    std::lock_guard lock(m_mutex);
    if (refuse_next) {
        auto message = *std::exchange(refuse_next, std::nullopt);
        return fail(message);
    }
    if (std::ranges::find(m_registered, shortcut) != m_registered.end())
        return fail("HotKey already registered");
    m_registered.push_back(shortcut);
    return {};
}

Result<void> FakeGlobalShortcuts::unregister(shell::Shortcut const& shortcut)
{
    std::lock_guard lock(m_mutex);
    auto found = std::ranges::find(m_registered, shortcut);
    if (found == m_registered.end())
        return fail("HotKey not registered");
    m_registered.erase(found);
    return {};
}

Result<void> FakeGlobalShortcuts::unregister_all()
{
    std::lock_guard lock(m_mutex);
    m_registered.clear();
    return {};
}

bool FakeGlobalShortcuts::is_registered(shell::Shortcut const& shortcut) const
{
    std::lock_guard lock(m_mutex);
    return std::ranges::find(m_registered, shortcut) != m_registered.end();
}

std::vector<shell::Shortcut> FakeGlobalShortcuts::registered() const
{
    std::lock_guard lock(m_mutex);
    return m_registered;
}

FakeWindow::FakeWindow(FakeAppHandle& app, std::string label)
    : m_app(app)
    , m_label(std::move(label))
{
}

Result<void> FakeWindow::show()
{
    m_visible = true;
    return {};
}

Result<void> FakeWindow::hide()
{
    m_visible = false;
    return {};
}

Result<void> FakeWindow::set_position(shell::LogicalPosition new_position)
{
    position = new_position;
    return {};
}

Result<void> FakeWindow::emit(std::string_view event, nlohmann::json const& payload)
{
    m_app.record({ std::string(event), payload, m_label });
    return {};
}

FakeAppHandle::FakeAppHandle()
    : main_window(std::make_shared<FakeWindow>(*this, "main"))
    , hud_window(std::make_shared<FakeWindow>(*this, "hud"))
    , tray(std::make_shared<FakeTrayIcon>("main"))
{
}

FakeAppHandle::~FakeAppHandle() = default;

Result<void> FakeAppHandle::emit(std::string_view event, nlohmann::json const& payload)
{
    record({ std::string(event), payload, "" });
    return {};
}

std::shared_ptr<shell::Window> FakeAppHandle::get_window(std::string_view label)
{
    if (main_window && label == "main")
        return main_window;
    if (hud_window && label == "hud")
        return hud_window;
    return nullptr;
}

std::shared_ptr<shell::TrayIcon> FakeAppHandle::tray_by_id(std::string_view id)
{
    return tray && id == tray->id() ? tray : nullptr;
}

void FakeAppHandle::run_on_main_thread(std::function<void()> closure)
{
    ++main_thread_posts;
    closure();
}

Runtime& FakeAppHandle::runtime()
{
    std::lock_guard lock(m_mutex);
    if (!m_runtime)
        m_runtime = std::make_unique<Runtime>(2);
    return *m_runtime;
}

void FakeAppHandle::record(EmittedEvent event)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
}

std::vector<EmittedEvent> FakeAppHandle::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<nlohmann::json> FakeAppHandle::payloads(std::string_view event) const
{
    std::vector<nlohmann::json> out;
    for (auto const& emitted : events()) {
        if (emitted.event == event)
            out.push_back(emitted.payload);
    }
    return out;
}

void FakeAppHandle::remove_window(std::string_view label)
{
    if (label == "main")
        main_window.reset();
    if (label == "hud")
        hud_window.reset();
}

}
