// Dictation latency under scripts/test-env (x11, pulse, paste-target), mode "raw", with
// the speech-API fake answering at once. For each of N dictations it measures
//   start: the first press (XTest) → the first captured sample block;
//   paste: the second press → the text in the paste target's field.
// The paste figure includes the program's fixed waits (200 ms after re-activating the
// target, 50 ms before the keystroke), the loopback request to the fake, and the paste
// target's own time to notice the change. Prints medians and quartiles.
//
//     bench/dictation/run.sh [count]
#include "../../tests/e2e/dictation/driver_process.hpp"

#include "core/settings/config.hpp"
#include "platform/linux/x11/x11_script_host.hpp"
#include "support/fake_speech_api.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace tessaryn;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr char const* TRANSCRIPT = "Benchmark text.";

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string read_file(fs::path const& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), {} };
}

// The monotonic time (ms) of the n-th driver line that has `key` (0-based).
double nth_line_ms(e2e::DriverProcess const& driver, char const* key, int n)
{
    int seen = 0;
    for (auto const& line : driver.lines()) {
        if (line.contains(key) && seen++ == n)
            return line["mono_us"].get<double>() / 1000.0;
    }
    return 0;
}

double nth_event_ms(e2e::DriverProcess const& driver, char const* event, int n)
{
    int seen = 0;
    for (auto const& line : driver.lines()) {
        if (line.value("event", "") == event && seen++ == n)
            return line["mono_us"].get<double>() / 1000.0;
    }
    return 0;
}

void summarise(char const* name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[size_t(q * double(values.size() - 1))]; };
    std::printf("%-34s median %7.1f ms   p25 %7.1f   p75 %7.1f   min %7.1f   max %7.1f   (n=%zu)\n", name, at(0.5), at(0.25),
        at(0.75), values.front(), values.back(), values.size());
}

}

int main(int argc, char** argv)
{
    int count = argc > 1 ? std::atoi(argv[1]) : 20;
    char const* target_text = std::getenv("PASTE_TARGET_TEXT");
    if (!target_text || !std::getenv("DISPLAY") || !std::getenv("PULSE_SERVER")) {
        std::cerr << "run under scripts/test-env with x11, pulse and paste-target (bench/dictation/run.sh)\n";
        return 2;
    }
    auto home = fs::temp_directory_path() / ("tessaryn-bench-" + std::to_string(::getpid()));
    fs::create_directories(home / "config" / "tessaryn");
    Config config;
    config.default_mode = "raw";
    std::ofstream(home / "config" / "tessaryn" / "config.json") << config.serialize();
    auto speech = home / "speech.wav";
    std::system(("espeak-ng -w '" + speech.string() + "' 'Testing one two'").c_str());

    test_support::FakeSpeechApi speech_api;
    speech_api.reply_text(TRANSCRIPT);
    e2e::DriverProcess driver(TESSARYN_DRIVER,
        { { "HOME", home.string() }, { "XDG_CONFIG_HOME", (home / "config").string() }, { "OPENAI_API_KEY", "sk-bench" },
            { "TESSARYN_OPENAI_BASE_URL", speech_api.origin() } },
        (home / "driver.log").string());
    driver.wait_for([](nlohmann::json const& line) { return line.contains("driver"); });

    platform::X11ScriptHost host;
    std::vector<double> start, started, paste, stopped, transcribed, written;
    for (int i = 0; i < count; ++i) {
        (void)host.run_process("tell application \"PasteTarget\" to activate");
        e2e::press_keys({ { "Control_L", "down" }, { "a", "tap" }, { "Control_L", "up" }, { "Delete", "tap" } });
        while (!read_file(target_text).empty())
            std::this_thread::sleep_for(5ms);

        double pressed = now_ms();
        e2e::press_keys({ { "Alt_R", "tap" } });
        if (!driver.wait_for_count([](nlohmann::json const& line) { return line.contains("first_sample"); }, size_t(i + 1))) {
            std::cerr << "no samples arrived\n";
            return 1;
        }
        start.push_back(nth_line_ms(driver, "first_sample", i) - pressed);
        started.push_back(nth_event_ms(driver, "recording-state-changed", 4 * i) - pressed);
        e2e::play_into_microphone(speech.string());

        pressed = now_ms();
        e2e::press_keys({ { "Alt_R", "tap" } });
        auto deadline = pressed + 10000;
        while (read_file(target_text) != TRANSCRIPT && now_ms() < deadline)
            std::this_thread::sleep_for(1ms);
        if (read_file(target_text) != TRANSCRIPT) {
            std::cerr << "dictation " << i << " pasted nothing\n";
            return 1;
        }
        paste.push_back(now_ms() - pressed);
        stopped.push_back(nth_event_ms(driver, "recording-state-changed", 4 * i + 2) - pressed);
        transcribed.push_back(nth_event_ms(driver, "transcription-result", i) - pressed);
        written.push_back(nth_line_ms(driver, "pasteboard", i) - pressed);
        std::this_thread::sleep_for(300ms);
    }
    summarise("press -> first captured sample", start);
    summarise("  press -> recording started", started);
    summarise("second press -> text in the field", paste);
    summarise("  second press -> stop seen", stopped);
    summarise("  second press -> transcript", transcribed);
    summarise("  second press -> clipboard write", written);
    std::printf("fixed waits inside the paste figure: 250 ms (200 after activation, 50 before the keystroke)\n");
    fs::remove_all(home);
    return 0;
}
