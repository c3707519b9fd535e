#include "platform/linux/wayland/wl_copy_pasteboard.hpp"

#include "base/log/log.hpp"
#include "platform/linux/wayland/helper_process.hpp"

#include <fmt/format.h>

#include <thread>

namespace tessaryn::platform::wayland {

namespace {
    constexpr char const* TARGET = "tessaryn_lib::paste";
}

WlCopyPasteboard::WlCopyPasteboard(std::vector<std::string> copy_command)
    : m_copy(std::move(copy_command))
{
}

bool WlCopyPasteboard::open()
{
    return !m_copy.empty() && helper_available(m_copy.front());
}

Result<void> WlCopyPasteboard::write_string(std::string_view text)
{
    return copy(m_copy, text);
}

bool WlCopyPasteboard::write_primary(std::string_view text)
{
    auto command = m_copy;
    command.insert(command.begin() + 1, "--primary");
    return copy(command, text).has_value();
}

// The helper's complaint is logged here as well: the paste tells only its own message.
Result<void> WlCopyPasteboard::copy(std::vector<std::string> const& command, std::string_view text)
{
    auto ran = run_helper(command, text, timeout);
    if (!ran) {
        log::warn(TARGET, "{}", ran.error().message());
        return std::unexpected(ran.error());
    }
    if (ran->status != 0) {
        auto complaint = fmt::format("{} exited with status {}: {}", command.front(), ran->status, ran->standard_error);
        log::warn(TARGET, "{}", complaint);
        return fail(std::move(complaint));
    }
    std::this_thread::sleep_for(focus_return);
    return {};
}

}
