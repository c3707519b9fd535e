#include "headless/headless_window.hpp"

#include "headless/headless_app.hpp"

#include <fmt/format.h>

namespace tessaryn::headless {

namespace {

    std::string color_text(shell::Color color)
    {
        return fmt::format("rgba({},{},{},{})", color.red, color.green, color.blue, color.alpha);
    }

}

HeadlessWindow::HeadlessWindow(HeadlessApp& app, std::string label, bool visible)
    : m_app(app)
    , m_label(std::move(label))
    , m_visible(visible)
{
}

Result<void> HeadlessWindow::attempt(std::string call, WindowOperation operation, std::function<void()> const& change)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
    if (auto failure = m_failures.find(operation); failure != m_failures.end())
        return fail(failure->second);
    if (change)
        change();
    return {};
}

Result<void> HeadlessWindow::show()
{
    return attempt("show", WindowOperation::Show, [this] { m_visible = true; });
}

Result<void> HeadlessWindow::hide()
{
    return attempt("hide", WindowOperation::Hide, [this] { m_visible = false; });
}

Result<void> HeadlessWindow::set_focus()
{
    return attempt("set_focus", WindowOperation::Focus, [this] { ++m_focus_count; });
}

Result<bool> HeadlessWindow::is_visible() const
{
    std::lock_guard lock(m_mutex);
    return m_visible;
}

Result<void> HeadlessWindow::set_position(shell::LogicalPosition position)
{
    return attempt(fmt::format("set_position({}, {})", position.x, position.y), WindowOperation::Position,
        [this, position] { m_position = position; });
}

Result<void> HeadlessWindow::emit(std::string_view event, nlohmann::ordered_json const& payload)
{
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back("emit " + std::string(event));
    }
    return m_app.emit_from(m_label, event, payload);
}

shell::NativeWindow* HeadlessWindow::native()
{
    std::lock_guard lock(m_mutex);
    return m_native.get();
}

Result<void> HeadlessWindow::set_background_color(shell::Color color)
{
    return attempt("set_background_color(" + color_text(color) + ")", WindowOperation::Background);
}

Result<void> HeadlessWindow::set_webview_background_color(shell::Color color)
{
    return attempt("set_webview_background_color(" + color_text(color) + ")", WindowOperation::Background);
}

Result<void> HeadlessWindow::clear_vibrancy()
{
    return attempt("clear_vibrancy", WindowOperation::Vibrancy);
}

std::optional<shell::LogicalPosition> HeadlessWindow::position() const
{
    std::lock_guard lock(m_mutex);
    return m_position;
}

int HeadlessWindow::focus_count() const
{
    std::lock_guard lock(m_mutex);
    return m_focus_count;
}

std::vector<std::string> HeadlessWindow::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void HeadlessWindow::clear_calls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

void HeadlessWindow::set_failure(WindowOperation operation, std::optional<std::string> message)
{
    std::lock_guard lock(m_mutex);
    if (message)
        m_failures[operation] = std::move(*message);
    else
        m_failures.erase(operation);
}

void HeadlessWindow::set_native(std::shared_ptr<shell::NativeWindow> native)
{
    std::lock_guard lock(m_mutex);
    m_native = std::move(native);
}

HeadlessTray::HeadlessTray(shell::TrayConfig config)
    : m_config(std::move(config))
    , m_tooltip(m_config.tooltip)
{
}

Result<void> HeadlessTray::set_tooltip(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    m_tooltip = text;
    return {};
}

std::string HeadlessTray::tooltip() const
{
    std::lock_guard lock(m_mutex);
    return m_tooltip;
}

HeadlessCheckItem::HeadlessCheckItem(std::string id, std::string label, bool checked)
    : m_id(std::move(id))
    , m_label(std::move(label))
    , m_checked(checked)
{
}

Result<void> HeadlessCheckItem::set_checked(bool checked)
{
    m_checked = checked;
    return {};
}

}
