// Dictation latency under scripts/test-env (x11, pulse, paste-target), mode "raw".
//
// Cloud: the speech-API fake answers at once. For each of N dictations it measures
//   start: the first press (XTest) → the first captured sample block;
//   paste: the second press → the text in the paste target's field.
// The paste figure includes the program's fixed waits (200 ms after re-activating the
// target, 50 ms before the keystroke), the loopback request to the fake, and the paste
// target's own time to notice the change.
//
// Local: the engine on a base-sized scripted model at its default thread count, with
// recordings of 5 s; the second press → text in the field, split into the fixed waits,
// the engine's run (from the hand-over of the clip to its end, on the driver's timeline;
// its stages as the engine reports them) and the rest, the program's own work;
// the last part of that is the paste target's own handling of Ctrl+V (its clipboard
// request, which our process answers, and its field update).
//
//     bench/dictation/run.sh [starts, default 100] [local dictations, default 10]
#include "../../tests/e2e/dictation/driver_process.hpp"

#include "../../tests/e2e/dictation/paste_target.hpp"
#include "core/settings/config.hpp"
#include "support/fake_speech_api.hpp"
#include "synth_model/synth_model.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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
constexpr double FIXED_WAITS_MS = 250;
constexpr double LOCAL_CLIP_MS = 5000;

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string read_file(fs::path const& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), {} };
}

// The n-th driver line (0-based) that has `key`, or null.
nlohmann::json nth_line(e2e::DriverProcess const& driver, char const* key, int n)
{
    int seen = 0;
    for (auto const& line : driver.lines()) {
        if (line.contains(key) && seen++ == n)
            return line;
    }
    return nullptr;
}

double line_ms(nlohmann::json const& line)
{
    return line.is_null() ? 0 : line["mono_us"].get<double>() / 1000.0;
}

double nth_line_ms(e2e::DriverProcess const& driver, char const* key, int n)
{
    return line_ms(nth_line(driver, key, n));
}

nlohmann::json nth_event(e2e::DriverProcess const& driver, char const* event, int n)
{
    int seen = 0;
    for (auto const& line : driver.lines()) {
        if (line.value("event", "") == event && seen++ == n)
            return line;
    }
    return nullptr;
}

double nth_event_ms(e2e::DriverProcess const& driver, char const* event, int n)
{
    return line_ms(nth_event(driver, event, n));
}

void summarise(char const* name, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[size_t(q * double(values.size() - 1))]; };
    std::printf("%-44s median %7.1f ms   p25 %7.1f   p75 %7.1f   p99 %7.1f   max %7.1f   (n=%zu)\n", name, at(0.5),
        at(0.25), at(0.75), at(0.99), values.back(), values.size());
}

struct Home {
    fs::path dir;
    explicit Home(std::string const& name)
        : dir(fs::temp_directory_path() / ("tessaryn-bench-" + name + "-" + std::to_string(::getpid())))
    {
        fs::create_directories(dir / "config" / "tessaryn");
    }
    ~Home() { fs::remove_all(dir); }
    void write_config(Config const& config) const
    {
        std::ofstream(dir / "config" / "tessaryn" / "config.json") << config.serialize();
    }
    [[nodiscard]] std::map<std::string, std::string> environment() const
    {
        return { { "HOME", dir.string() }, { "XDG_CONFIG_HOME", (dir / "config").string() },
            { "XDG_DATA_HOME", (dir / "data").string() } };
    }
};

// Brings the paste target to the front with an empty field.
void reset_target(char const* target_text)
{
    (void)e2e::activate_application("PasteTarget", 1);
    e2e::press_keys({ { "Control_L", "down" }, { "a", "tap" }, { "Control_L", "up" }, { "Delete", "tap" } });
    while (!read_file(target_text).empty())
        std::this_thread::sleep_for(5ms);
}

bool has_key(nlohmann::json const& line, char const* key)
{
    return line.contains(key);
}

// Taps the hotkey on a connection opened once; a tap's time is taken as its key events
// leave, not before a connection is opened for them.
class HotkeyTapper {
public:
    HotkeyTapper()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            throw std::runtime_error("no display");
        m_code = XKeysymToKeycode(m_display, XK_Alt_R);
    }
    ~HotkeyTapper() { XCloseDisplay(m_display); }
    HotkeyTapper(HotkeyTapper const&) = delete;
    HotkeyTapper& operator=(HotkeyTapper const&) = delete;

    // Returns the time of the press.
    double tap()
    {
        double pressed = now_ms();
        XTestFakeKeyEvent(m_display, m_code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, m_code, False, CurrentTime);
        XSync(m_display, False);
        return pressed;
    }

private:
    Display* m_display;
    KeyCode m_code = 0;
};

// The first press; returns the time of the press, or 0 when no samples arrived.
double start_dictation(e2e::DriverProcess& driver, HotkeyTapper& hotkey, int i, std::vector<double>& start)
{
    double pressed = hotkey.tap();
    if (!driver.wait_for_count([](nlohmann::json const& line) { return has_key(line, "first_sample"); }, size_t(i + 1)))
        return 0;
    start.push_back(nth_line_ms(driver, "first_sample", i) - pressed);
    return pressed;
}

bool wait_for_text(char const* target_text, std::string const& text, double deadline)
{
    while (read_file(target_text) != text && now_ms() < deadline)
        std::this_thread::sleep_for(1ms);
    return read_file(target_text) == text;
}

int cloud_dictations(int count, char const* target_text, fs::path const& speech, HotkeyTapper& hotkey)
{
    Home home("cloud");
    Config config;
    config.default_mode = "raw";
    home.write_config(config);
    test_support::FakeSpeechApi speech_api;
    speech_api.reply_text(TRANSCRIPT);
    auto environment = home.environment();
    environment["OPENAI_API_KEY"] = "sk-bench";
    environment["TESSARYN_OPENAI_BASE_URL"] = speech_api.origin();
    e2e::DriverProcess driver(TESSARYN_DRIVER, environment, (home.dir / "driver.log").string());
    driver.wait_for([](nlohmann::json const& line) { return line.contains("driver"); });

    std::vector<double> start, started, paste, stopped, transcribed, written;
    for (int i = 0; i < count; ++i) {
        reset_target(target_text);
        double pressed = start_dictation(driver, hotkey, i, start);
        if (pressed == 0) {
            std::cerr << "no samples arrived\n";
            return 1;
        }
        // A start is broadcast through both windows, after the stream runs: perhaps after its first samples.
        driver.wait_for_count(e2e::is_event("recording-state-changed"), size_t(4 * i + 2));
        started.push_back(nth_event_ms(driver, "recording-state-changed", 4 * i) - pressed);
        e2e::play_into_microphone(speech.string());

        pressed = hotkey.tap();
        if (!wait_for_text(target_text, TRANSCRIPT, pressed + 10000)) {
            std::cerr << "dictation " << i << " pasted nothing\n";
            return 1;
        }
        paste.push_back(now_ms() - pressed);
        stopped.push_back(nth_event_ms(driver, "recording-state-changed", 4 * i + 2) - pressed);
        transcribed.push_back(nth_event_ms(driver, "transcription-result", i) - pressed);
        written.push_back(nth_line_ms(driver, "pasteboard", i) - pressed);
        std::this_thread::sleep_for(300ms);
    }
    std::printf("cloud (fake speech API), %d dictations\n", count);
    summarise("press -> first captured sample", start);
    summarise("  press -> recording started", started);
    summarise("second press -> text in the field", paste);
    summarise("  second press -> stop seen", stopped);
    summarise("  second press -> transcript", transcribed);
    summarise("  second press -> clipboard write", written);
    std::printf("fixed waits inside the paste figure: %.0f ms (200 after activation, 50 before the keystroke)\n",
        FIXED_WAITS_MS);
    return 0;
}

int local_dictations(int count, char const* target_text, fs::path const& speech, HotkeyTapper& hotkey)
{
    Home home("local");
    Config config;
    config.default_mode = "raw";
    config.use_local_whisper = true;
    home.write_config(config);
    auto models = home.dir / "data" / "Tessaryn" / "models";
    fs::create_directories(models);
    if (!synth::write_model_file(synth::base(synth::Kind::Scripted), (models / "ggml-base.en.bin").string())) {
        std::cerr << "cannot write the model\n";
        return 1;
    }
    auto environment = home.environment();
    // The line local recognition logs as it hands the clip to the engine marks the engine's start.
    environment["TESSARYN_LOG"] = "error,tessaryn_lib::transcription::local=info";
    e2e::DriverProcess driver(TESSARYN_DRIVER, environment, (home.dir / "driver.log").string());
    driver.wait_for([](nlohmann::json const& line) { return line.contains("driver"); });

    std::vector<double> start, clip, total, stopped, before_engine, load, state, mel, encode, decode, prompt_pass,
        per_token, filtering, unstaged, engine, after_engine, paste, target, own;
    for (int i = 0; i < count; ++i) {
        reset_target(target_text);
        if (start_dictation(driver, hotkey, i, start) == 0) {
            std::cerr << "no samples arrived\n";
            return 1;
        }
        double first_sample = nth_line_ms(driver, "first_sample", i);
        e2e::play_into_microphone(speech.string());
        while (now_ms() < first_sample + LOCAL_CLIP_MS)
            std::this_thread::sleep_for(1ms);

        double pressed = hotkey.tap();
        if (!driver.wait_for_count(e2e::is_event("transcription-result"), size_t(i + 1), 20s)) {
            std::cerr << "dictation " << i << " gave no transcript (see the driver's log)\n";
            return 1;
        }
        auto transcript = nth_event(driver, "transcription-result", i);
        if (!wait_for_text(target_text, transcript["payload"].get<std::string>(), now_ms() + 10000)) {
            std::cerr << "dictation " << i << " pasted nothing\n";
            return 1;
        }
        total.push_back(now_ms() - pressed);
        clip.push_back(pressed - first_sample);
        stopped.push_back(nth_event_ms(driver, "recording-state-changed", 4 * i + 2) - pressed);
        auto run = nth_line(driver, "engine_run", i);
        if (run.is_null()) {
            std::cerr << "dictation " << i << ": the driver reported no engine run\n";
            return 1;
        }
        auto const& r = run["engine_run"];
        load.push_back(r["load_ms"].get<double>());
        state.push_back(r["state_ms"].get<double>());
        mel.push_back(r["mel_ms"].get<double>());
        encode.push_back(r["encode_ms"].get<double>());
        decode.push_back(r["decode_ms"].get<double>());
        // A window's prompt pass is part of the decoder's time, not of any one token's.
        int tokens = std::max(1, r["tokens"].get<int>());
        prompt_pass.push_back(r["prompt_ms"].get<double>());
        per_token.push_back((decode.back() - prompt_pass.back()) / tokens);
        filtering.push_back(r["filter_ms"].get<double>() / tokens);
        // The engine's run on the process's timeline: from the hand-over to the end of its
        // last stage, so that its work outside the stages it times counts as the engine's.
        double staged = load.back() + state.back() + mel.back() + encode.back() + decode.back();
        auto entered = nth_line(driver, "engine_enter", i);
        engine.push_back(entered.is_null() ? staged : line_ms(run) - line_ms(entered));
        unstaged.push_back(engine.back() - staged);
        before_engine.push_back(line_ms(run) - engine.back() - pressed);
        after_engine.push_back(line_ms(transcript) - line_ms(run));
        paste.push_back(total.back() - (line_ms(transcript) - pressed) - FIXED_WAITS_MS);
        target.push_back(total.back() - (nth_line_ms(driver, "keystroke", i) - pressed));
        own.push_back(total.back() - FIXED_WAITS_MS - engine.back());
        std::this_thread::sleep_for(300ms);
    }
    std::printf("local engine (base-sized scripted model, default threads), %d dictations\n", count);
    summarise("press -> first captured sample", start);
    summarise("  first sample -> second press (the clip)", clip);
    summarise("second press -> text in the field", total);
    std::printf("  fixed waits                                %7.1f ms\n", FIXED_WAITS_MS);
    summarise("  engine run", engine);
    summarise("    model load", load);
    summarise("    state set-up", state);
    summarise("    mel", mel);
    summarise("    encoder", encode);
    summarise("    decoder", decode);
    summarise("      prompt pass", prompt_pass);
    summarise("      per token after it", per_token);
    summarise("        of which logit filtering", filtering);
    summarise("    outside the timed stages", unstaged);
    summarise("  program's own work (rest)", own);
    summarise("    second press -> stop seen", stopped);
    summarise("    second press -> engine starts", before_engine);
    summarise("    engine ends -> transcript", after_engine);
    summarise("    transcript -> text, less fixed waits", paste);
    summarise("      of which Ctrl+V sent -> text (target)", target);
    return 0;
}

}

int main(int argc, char** argv)
{
    int starts = argc > 1 ? std::atoi(argv[1]) : 100;
    int locals = argc > 2 ? std::atoi(argv[2]) : 10;
    char const* target_text = std::getenv("PASTE_TARGET_TEXT");
    if (!target_text || !std::getenv("DISPLAY") || !std::getenv("PULSE_SERVER")) {
        std::cerr << "run under scripts/test-env with x11, pulse and paste-target (bench/dictation/run.sh)\n";
        return 2;
    }
    Home shared("clip");
    auto speech = shared.dir / "speech.wav";
    std::system(("espeak-ng -w '" + speech.string() + "' 'Testing one two'").c_str());

    HotkeyTapper hotkey;
    if (starts > 0) {
        if (int failed = cloud_dictations(starts, target_text, speech, hotkey))
            return failed;
    }
    if (locals > 0)
        return local_dictations(locals, target_text, speech, hotkey);
    return 0;
}
