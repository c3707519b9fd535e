#pragma once

// The program itself in a real desktop: a settings folder of its own (mode "raw",
// onboarding done), the loopback speech fake answering every recording with one
// transcript, its log at info on standard error, and dictations through `tessaryn
// --toggle`, as a key bound in the desktop's settings runs it.

#include "app_process.hpp"
#include "support/fake_speech_api.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaryn::e2e::desktop {

// What the speech fake answers in the paste tests: accents, a dash and another script.
inline constexpr char const* TRANSCRIPT = "Grüße — café 中文 ok";

// The text as a terminal delivers a paste to a program that turned on bracketed paste.
[[nodiscard]] std::string bracketed_paste(std::string const& text);

// The drivers' click actions for a point near the right edge of a window the drivers
// list ({x, y, width, height}): the program's main window, at the left, covers the rest.
[[nodiscard]] std::vector<std::string> click_near_right_edge(nlohmann::json const& window);

class DictatingProgram {
public:
    DictatingProgram(std::string transcript, std::filesystem::path home);

    // Starts it; true once it logged "Tessaryn started".
    bool start(std::chrono::seconds timeout = std::chrono::seconds(60));
    // One dictation: a start, `while_recording` once the recording runs, a stop (`stop`, or
    // `tessaryn --toggle`); true once the paste step logged its outcome (complete, fallback
    // or clipboard failure).
    bool dictate(std::function<void()> const& while_recording = {}, std::function<void()> const& stop = {});
    // How many recordings it has started since it began.
    [[nodiscard]] size_t recordings_started();
    // Waits until a line since the start holds `part`.
    bool wait_for_log(std::string const& part, std::chrono::seconds timeout = std::chrono::seconds(30));
    // Whether a line of the last dictation (or, before any, of the run) holds `part`.
    [[nodiscard]] bool logged(std::string const& part);
    [[nodiscard]] std::vector<std::string> lines_of_last_dictation();
    // What it logged, for a failed test's message.
    [[nodiscard]] std::string log();
    [[nodiscard]] int pid() const { return m_process ? m_process->pid() : -1; }

private:
    bool toggle();

    std::filesystem::path m_home;
    test_support::FakeSpeechApi m_speech;
    std::unique_ptr<AppProcess> m_process;
    size_t m_dictation_from { 0 };
};

}
