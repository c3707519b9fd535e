#include "platform/linux/wayland/wayland_script_host.hpp"

#include "platform/linux/script_outcomes.hpp"
#include "platform/linux/x11/script_sentences.hpp"

#include <fmt/format.h>

namespace tessaryn::platform::wayland {

namespace {

    using namespace script_outcomes;

}

WaylandScriptHost::WaylandScriptHost(Keystroke paste, Windows windows)
    : m_paste(std::move(paste))
    , m_windows(std::move(windows))
{
}

Result<ScriptProcessExit> WaylandScriptHost::run_process(std::string_view source)
{
    auto sentence = parse_script_sentence(source);
    if (!sentence)
        return failed_run(
            fmt::format("A syntax error: this script is not one the program can run. ({})", ERROR_SYNTAX));
    if (std::holds_alternative<AskFrontmostApplication>(*sentence)) {
        if (!m_windows.front_app_id)
            return failed_run(
                fmt::format("This desktop tells no program which window is in front. ({})", ERROR_NOT_RUNNING));
        auto app_id = m_windows.front_app_id();
        if (!app_id)
            return failed_run(fmt::format("{} ({})", app_id.error().message(), ERROR_NOT_RUNNING));
        return ScriptProcessExit { true, 0, (*app_id == OWN_APP_ID ? std::string("Tessaryn") : *app_id) + "\n", "" };
    }
    if (auto const* activate = std::get_if<ActivateApplication>(&*sentence)) {
        if (!m_windows.activate)
            return failed_run(
                fmt::format("This desktop lets no program bring a window to the front. ({})", ERROR_NOT_RUNNING));
        if (auto done = m_windows.activate(activate->name); !done)
            return failed_run(fmt::format("{} ({})", done.error().message(), ERROR_NOT_RUNNING));
        return ScriptProcessExit { true, 0, "", "" };
    }
    auto outcome = send_paste_keystroke();
    if (outcome.success)
        return ScriptProcessExit { true, 0, "", "" };
    return failed_run(outcome.error && outcome.error->message ? *outcome.error->message : "keystroke failed");
}

std::unique_ptr<InProcessScript> WaylandScriptHost::compile(std::string_view source)
{
    return std::make_unique<script_outcomes::PasteKeystrokeScript>(
        parse_script_sentence(source), [this] { return send_paste_keystroke(); });
}

InProcessScriptOutcome WaylandScriptHost::send_paste_keystroke()
{
    if (!m_paste)
        return failed_script(
            ERROR_NOT_ALLOWED, "This desktop offers no virtual keyboard to send Ctrl+V with.", "No virtual keyboard");
    if (auto sent = m_paste(); !sent)
        return failed_script(ERROR_NOT_ALLOWED, sent.error().message(), "Keystroke not sent");
    return InProcessScriptOutcome { true, std::nullopt };
}

}
