#include "dictate_command.hpp"

#include "printing_platform.hpp"

#include "base/runtime/runtime.hpp"
#include "core/audio/wav_decoder.hpp"
#include "core/dictation/pipeline.hpp"
#include "core/services/platform_services.hpp"
#include "core/settings/settings_store.hpp"

#include <fmt/format.h>

#include <exception>
#include <fstream>
#include <future>
#include <iterator>

namespace tessaryn::dev {

namespace {

    constexpr char const* USAGE = "usage: tessaryn-dev dictate <file.wav> [--mode <id>] [--target <app>]";

    // Every event a dictation can send.
    constexpr char const* PIPELINE_EVENTS[] = { "transcription-result", "transcription-error", "ai-processing-result",
        "ai-processing-error", "anthropic-key-missing", "paste-fallback", "paste-error" };

    Result<CapturedAudio> read_clip(std::filesystem::path const& file)
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return fail(fmt::format("Cannot open {}", file.string()));
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto decoded = decode_wav_samples(bytes);
        if (!decoded)
            return fail(fmt::format("Cannot read {} as WAV", file.string()), decoded.error());
        return CapturedAudio { std::move(decoded->samples), decoded->sample_rate, decoded->channels };
    }

    std::vector<shell::ListenerId> print_events(shell::AppHandle& app, std::shared_ptr<JsonLinePrinter> const& printer)
    {
        std::vector<shell::ListenerId> listeners;
        for (auto const* name : PIPELINE_EVENTS) {
            listeners.push_back(app.listen(name, [printer, name](std::string const& payload, std::string const& kind) {
                nlohmann::json line { { "event", name },
                    { "payload", nlohmann::json::parse(payload, nullptr, false) } };
                if (!kind.empty())
                    line["kind"] = kind;
                printer->print(std::move(line));
            }));
        }
        return listeners;
    }

    void run_pipeline_and_wait(shell::AppHandle& app, CapturedAudio clip, std::string mode_id,
        std::optional<platform::DesktopWindow> target_app)
    {
        std::promise<void> finished;
        app.runtime().spawn([&] {
            try {
                process_recording(
                    app, registered_platform_services(app), std::move(clip), std::move(mode_id), std::move(target_app));
            } catch (std::exception const& failure) {
                fmt::print(stderr, "dictation failed: {}\n", failure.what());
            }
            finished.set_value();
        });
        finished.get_future().wait();
    }

}

Result<DictateOptions> parse_dictate_args(std::vector<std::string> const& args)
{
    DictateOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        auto const& arg = args[i];
        bool has_value = i + 1 < args.size();
        if (arg == "--mode" && has_value)
            options.mode_id = args[++i];
        else if (arg == "--target" && has_value)
            options.target_app = platform::DesktopWindow { 1, args[++i], "" };
        else if (!arg.starts_with("--") && options.wav_file.empty())
            options.wav_file = arg;
        else
            return fail(USAGE);
    }
    if (options.wav_file.empty())
        return fail(USAGE);
    return options;
}

int run_dictate(shell::AppHandle& app, std::function<void()> const& wait_for_main_thread,
    std::shared_ptr<platform::CredentialStore> credentials, DictateOptions const& options, std::ostream& out)
{
    auto clip = read_clip(options.wav_file);
    if (!clip) {
        fmt::print(stderr, "{}\n", clip.error().chain());
        return 2;
    }
    auto printer = std::make_shared<JsonLinePrinter>(out);
    auto services = std::make_shared<PlatformServices>(PlatformServices { .credentials = credentials,
        .automation = printing_automation(printer),
        .pasteboard = printing_pasteboard(printer),
        .opener = nullptr });
    if (!app.managed_state().manage(services)) {
        fmt::print(stderr, "platform services are registered already\n");
        return 2;
    }

    auto mode_id = options.mode_id.value_or(load_settings_without_secrets().default_mode);
    auto listeners = print_events(app, printer);
    run_pipeline_and_wait(app, std::move(*clip), std::move(mode_id), options.target_app);
    wait_for_main_thread();
    for (auto id : listeners)
        app.unlisten(id);
    printer->print({ { "done", true } });
    return 0;
}

}
