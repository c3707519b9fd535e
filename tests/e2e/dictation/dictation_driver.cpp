// tessaryn-dictation-driver: the dictation half of the program under a real X server and
// sound server, without the web pages. It wires the Linux layers the way the program
// does, installs the saved hotkey, and then serves one command per line on standard
// input ("invoke <command> <json-args>", "quit"). Everything the core emits is printed
// as one JSON line (see driver_app_handle.hpp).
#include "driver_app_handle.hpp"

#include "base/log/log.hpp"
#include "core/commands/command_table.hpp"
#include "core/dictation/failure_notice.hpp"
#include "core/hotkey/combo_hotkey.hpp"
#include "core/hotkey/hotkey_commands.hpp"
#include "core/hotkey/hotkey_install.hpp"
#include "core/hotkey/hotkey_status.hpp"
#include "core/readiness/readiness.hpp"
#include "core/services/platform_services.hpp"
#include "core/settings/settings_store.hpp"
#include "core/state/app_state.hpp"
#include "engine/timings.hpp"
#include "headless/in_memory_credential_store.hpp"
#include "platform/linux/dbus/bus_readiness.hpp"
#include "platform/linux/desktop_automation.hpp"
#include "platform/linux/gtk/gtk_pasteboard.hpp"
#include "platform/linux/gtk/own_window_focus.hpp"
#include "platform/linux/sound/pulse_audio_input.hpp"
#include "platform/linux/x11/x11_global_shortcuts.hpp"
#include "platform/linux/x11/x11_readiness.hpp"
#include "platform/linux/x11/x11_windows.hpp"
#include "platform/linux/x11/xinput_key_monitor.hpp"
#include "platform/linux/x11/xtest_keys.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>

using namespace tessaryn;

namespace {

// TESSARYN_E2E_BREAK=pasteboard: the clipboard cannot be written.
class BrokenPasteboard final : public platform::Pasteboard {
public:
    bool open() override { return true; }
    void clear_contents() override { }
    Result<void> write_string(std::string_view) override { return fail("The clipboard is broken for this test"); }
    bool write_primary(std::string_view) override { return false; }
};

// The real automation, reporting each paste keystroke when it has been sent (the benchmark
// splits the paste there); with TESSARYN_E2E_BREAK=keystroke the keystroke fails the way
// a refused one does.
class ReportingAutomation final : public platform::Automation {
public:
    ReportingAutomation(std::shared_ptr<platform::Automation> real, bool refuse_keystroke)
        : m_real(std::move(real))
        , m_refuse_keystroke(refuse_keystroke)
    {
    }
    Result<platform::DesktopWindow> front_window() override { return m_real->front_window(); }
    Result<void> activate(platform::DesktopWindow const& window) override { return m_real->activate(window); }
    Result<void> paste(
        std::optional<platform::DesktopWindow> const& window, platform::PasteKeystroke keystroke) override
    {
        auto sent = m_refuse_keystroke ? fail("Keystrokes are not allowed.") : m_real->paste(window, keystroke);
        e2e::print_line({ { "keystroke", sent.has_value() }, { "keys", platform::keystroke_name(keystroke) } });
        return sent;
    }
    Result<void> type_text(std::string_view text) override { return m_real->type_text(text); }

private:
    std::shared_ptr<platform::Automation> m_real;
    bool m_refuse_keystroke;
};

// Reports each clipboard write on standard output, so tests can order it against the HUD.
class ReportingPasteboard final : public platform::Pasteboard {
public:
    explicit ReportingPasteboard(std::shared_ptr<platform::Pasteboard> real)
        : m_real(std::move(real))
    {
    }
    bool open() override { return m_real->open(); }
    void clear_contents() override { m_real->clear_contents(); }
    Result<void> write_string(std::string_view text) override
    {
        e2e::print_line({ { "pasteboard", text } });
        return m_real->write_string(text);
    }
    bool write_primary(std::string_view text) override
    {
        e2e::print_line({ { "primary", text } });
        return m_real->write_primary(text);
    }

private:
    std::shared_ptr<platform::Pasteboard> m_real;
};

// Reports the first block of every capture stream (the start latency).
class ReportingAudioInput final : public platform::AudioInput {
public:
    explicit ReportingAudioInput(std::shared_ptr<platform::AudioInput> real)
        : m_real(std::move(real))
    {
    }
    Result<std::string> default_input_device() override { return m_real->default_input_device(); }
    Result<std::string> device_name(std::string const& device) override { return m_real->device_name(device); }
    Result<platform::AudioInputConfig> default_input_config(std::string const& device) override
    {
        return m_real->default_input_config(device);
    }
    Result<std::unique_ptr<platform::AudioStream>> build_input_stream(std::string const& device,
        platform::AudioInputConfig const& config, platform::AudioDataCallback on_data,
        platform::AudioErrorCallback on_error) override
    {
        auto first = std::make_shared<std::atomic<bool>>(true);
        return m_real->build_input_stream(
            device, config,
            [first, on_data = std::move(on_data)](std::span<float const> samples) {
                if (first->exchange(false))
                    e2e::print_line({ { "first_sample", samples.size() } });
                on_data(samples);
            },
            std::move(on_error));
    }

private:
    std::shared_ptr<platform::AudioInput> m_real;
};

// Prints each desktop notification instead of showing it.
class PrintingNotifier final : public platform::Notifier {
public:
    Result<void> show(platform::Notification const& notification) override
    {
        e2e::print_line({ { "notification", notification.body } });
        return {};
    }
};

// Log lines go to standard error as usual; the line local recognition logs as it hands
// the clip to the engine is also reported, so that the benchmark can place the engine's
// run on the process's timeline.
void log_to_stderr_and_mark_engine_entry(log::Level level, std::string_view target, std::string_view message)
{
    if (target == "tessaryn_lib::transcription::local" && message.starts_with("Local Whisper: "))
        e2e::print_line({ { "engine_enter", true } });
    constexpr char const* NAMES[] = { "OFF", "ERROR", "WARN", "INFO", "DEBUG", "TRACE" };
    std::string line = fmt::format("[{} {}] {}\n", NAMES[static_cast<int>(level)], target, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Reports where each local recognition spent its time (for the benchmark).
void report_engine_run(engine::RunReport const& report)
{
    e2e::print_line({ { "engine_run",
        { { "load_ms", report.load_ms }, { "state_ms", report.state_ms }, { "mel_ms", report.run.mel_ms },
            { "encode_ms", report.run.encode_ms }, { "decode_ms", report.run.decode_ms },
            { "prompt_ms", report.run.prompt_ms }, { "filter_ms", report.run.filter_ms },
            { "tokens", report.run.n_decoded } } } });
}

std::string broken()
{
    char const* value = std::getenv("TESSARYN_E2E_BREAK");
    return value ? value : "";
}

void serve_command(e2e::DriverAppHandle& app, CommandTable const& commands, std::string const& line)
{
    if (line == "quit") {
        gtk_main_quit();
        return;
    }
    std::istringstream in(line);
    std::string verb, name;
    in >> verb >> name;
    std::string args_text;
    std::getline(in, args_text);
    auto const* entry = commands.find(name);
    if (verb != "invoke" || !entry) {
        e2e::print_line({ { "ok", false }, { "error", "unknown command: " + line } });
        return;
    }
    auto args = nlohmann::json::parse(args_text.empty() ? "{}" : args_text, nullptr, false);
    auto result = entry->body(app, args);
    if (result)
        e2e::print_line({ { "ok", true }, { "value", *result } });
    else
        e2e::print_line({ { "ok", false }, { "error", result.error().message() } });
}

}

int main(int argc, char** argv)
{
    log::init_from_env();
    log::set_sink(log_to_stderr_and_mark_engine_entry);
    g_set_prgname("tessaryn");
    gdk_set_program_class("Tessaryn");
    gtk_init(&argc, &argv);

    engine::set_run_observer(report_engine_run);
    e2e::DriverAppHandle app;
    auto post = [&app](std::function<void()> closure) { app.run_on_main_thread(std::move(closure)); };
    app.shortcuts = std::make_shared<platform::X11GlobalShortcuts>(post,
        [&app](shell::Shortcut const& shortcut, shell::ShortcutState state) { handle_shortcut(app, shortcut, state); });

    auto services = std::make_shared<PlatformServices>();
    services->credentials = std::make_shared<headless::InMemoryCredentialStore>();
    services->automation = std::make_shared<ReportingAutomation>(
        std::make_shared<platform::DesktopAutomation>(std::make_shared<platform::X11Windows>(),
            std::make_shared<platform::XTestKeys>(), platform::own_window_has_focus),
        broken() == "keystroke");
    if (broken() == "pasteboard")
        services->pasteboard = std::make_shared<ReportingPasteboard>(std::make_shared<BrokenPasteboard>());
    else
        services->pasteboard = std::make_shared<ReportingPasteboard>(std::make_shared<platform::GtkPasteboard>());
    services->audio = std::make_shared<ReportingAudioInput>(std::make_shared<platform::PulseAudioInput>());
    services->key_monitor = std::make_shared<platform::XInputKeyMonitor>(post, platform::KeyReach::AllWindows);
    app.managed_state().manage(services);
    auto state = std::make_shared<AppState>();
    app.managed_state().manage(state);

    // The setup hook's hotkey and mode steps.
    install_saved_hotkey(app, load_settings(*services->credentials).hotkey);
    {
        std::lock_guard lock(state->current_mode->mutex);
        state->current_mode->value = load_settings(*services->credentials).default_mode;
    }

    // The setup hook's failure notices; TESSARYN_E2E_MAIN=hidden: the main window is hidden.
    if (char const* main_window = std::getenv("TESSARYN_E2E_MAIN"); main_window && std::string(main_window) == "hidden")
        (void)app.get_window("main")->hide();
    auto notices = failure_notice_services(app);
    notices.notifier = std::make_shared<PrintingNotifier>();
    watch_dictation_failures(app, notices);

    // The program's readiness probes; the hotkey's row is what the installed hotkey hears.
    auto board = std::make_shared<HotkeyStatusBoard>();
    app.managed_state().manage(board);
    watch_hotkey_status(app);
    app.managed_state().manage(std::make_shared<ReadinessChecker>(std::vector<FacilityCheck> {
        { "microphone", microphone_probe(services->audio) },
        { "hotkey", hotkey_readiness_probe(board) },
        { "paste", platform::x11_paste_readiness },
        { "tray", [] { return platform::bus_tray_readiness(platform::xembed_tray_available); } },
        { "secrets", platform::bus_secrets_readiness },
    }));

    CommandTable commands;
    register_hotkey_commands(commands);
    register_readiness_commands(commands);
    std::thread([&app, &commands] {
        std::string line;
        while (std::getline(std::cin, line))
            app.run_on_main_thread([&app, &commands, line] { serve_command(app, commands, line); });
        app.run_on_main_thread([] { gtk_main_quit(); });
    }).detach();

    e2e::print_line({ { "driver", "ready" } });
    gtk_main();
    std::fflush(stdout);
    std::_Exit(0);
}
