#include "headless/recording_automation.hpp"

namespace tessaryn::headless {

std::string describe_window(platform::DesktopWindow const& window)
{
    return window.app + " #" + std::to_string(window.id);
}

Result<platform::DesktopWindow> RecordingAutomation::front_window()
{
    record("front");
    FrontHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_front;
    }
    if (handler)
        return handler();
    return fail("No window is in front");
}

Result<void> RecordingAutomation::activate(platform::DesktopWindow const& window)
{
    record("activate: " + describe_window(window));
    ActivateHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_activate;
    }
    return handler ? handler(window) : Result<void> {};
}

Result<void> RecordingAutomation::paste(
    std::optional<platform::DesktopWindow> const& window, platform::PasteKeystroke keystroke)
{
    record(std::string("paste: ") + platform::keystroke_name(keystroke) + " to "
        + (window ? describe_window(*window) : std::string("the focused window")));
    PasteHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_paste;
    }
    return handler ? handler(window, keystroke) : Result<void> {};
}

Result<void> RecordingAutomation::type_text(std::string_view text)
{
    record("type: " + std::string(text));
    return {};
}

void RecordingAutomation::on_front(FrontHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_front = std::move(handler);
}

void RecordingAutomation::on_activate(ActivateHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_activate = std::move(handler);
}

void RecordingAutomation::on_paste(PasteHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_paste = std::move(handler);
}

std::vector<std::string> RecordingAutomation::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void RecordingAutomation::record(std::string call)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

}
