#pragma once

#include "base/error/error.hpp"
#include "platform/automation.hpp"
#include "platform/credential_store.hpp"
#include "shell/app_handle.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// `tessaryn-dev dictate <file.wav> [--mode <id>] [--target <app>]`: one dictation
// pipeline on the clip's samples, as a stop would hand them over. Every event is printed
// as {"event":…,"payload":…}; where the pipeline would act it prints {"activate":"<name>"}
// and {"paste":"<text>"}; the last line is {"done":true}.
namespace tessaryn::dev {

struct DictateOptions {
    std::filesystem::path wav_file;
    // None: the saved default mode, as the recording toggle would use it.
    std::optional<std::string> mode_id;
    // The window of the program named by --target.
    std::optional<platform::DesktopWindow> target_app;
};

// Fails with the usage text.
[[nodiscard]] Result<DictateOptions> parse_dictate_args(std::vector<std::string> const& args);

// Runs the dictation on `app`, which must not have PlatformServices registered yet: this
// registers a recording automation and pasteboard that print what they are asked, with
// `credentials` as the credential store. `wait_for_main_thread` returns once every
// closure posted to the main thread has run. Returns the exit status.
int run_dictate(shell::AppHandle& app, std::function<void()> const& wait_for_main_thread,
    std::shared_ptr<platform::CredentialStore> credentials, DictateOptions const& options, std::ostream& out);

// The harness entry point: a headless application handle and the real Secret Service
// store, the one `invoke` uses. Exit status 0 whatever the dictation did, 2 for a usage
// error.
int run_dictate_command(std::vector<std::string> const& args);

}
