#include "core/paste/paste.hpp"
#include "core/services/platform_services.hpp"
#include "headless/headless_app.hpp"
#include "headless/recording_pasteboard.hpp"
#include "headless/recording_script_host.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;
using headless::RecordingPasteboard;
using headless::RecordingScriptHost;
using test_support::LogCapture;
using test_support::LogLine;
using Level = log::Level;

namespace {

constexpr char const* KEYSTROKE = "tell application \"System Events\" to keystroke \"v\" using command down";
constexpr char const* FALLBACK = "Text is in your clipboard. Press Cmd+V to paste manually.";

struct PasteFixture {
    headless::HeadlessApp app { { .workers = 4 } };
    std::shared_ptr<RecordingScriptHost> scripts = std::make_shared<RecordingScriptHost>();
    std::shared_ptr<RecordingPasteboard> pasteboard = std::make_shared<RecordingPasteboard>();

    PasteFixture()
    {
        app.managed_state().manage(std::make_shared<PlatformServices>(PlatformServices {
            .credentials = nullptr, .scripts = scripts, .pasteboard = pasteboard, .opener = nullptr }));
    }

    void paste(std::string text)
    {
        app.run_on_main_thread([this, text = std::move(text)]() mutable { paste_text(app, std::move(text)); });
        app.wait_for_main_thread();
    }
};

LogLine paste_line(Level level, std::string message)
{
    return { level, "tessaryn_lib::paste", std::move(message) };
}

LogLine hotkey_line(Level level, std::string message)
{
    return { level, "tessaryn_lib::hotkey", std::move(message) };
}

}

TEST(ActivateTargetApp, EscapesQuotesAndBackslashesButLogsTheNameAsCaptured)
{
    RecordingScriptHost scripts;
    LogCapture logs;
    activate_target_app(scripts, R"(My "Quoted" App\Beta)");
    EXPECT_EQ(scripts.process_sources(),
        (std::vector<std::string> { R"(tell application "My \"Quoted\" App\\Beta" to activate)" }));
    EXPECT_EQ(
        logs.lines(), (std::vector { paste_line(Level::Info, R"(🎯 Reactivated target app: My "Quoted" App\Beta)") }));
}

TEST(ActivateTargetApp, FailuresAreWarningsOnly)
{
    RecordingScriptHost scripts;
    LogCapture logs;
    scripts.on_run_process(
        [](std::string_view) { return RecordingScriptHost::exit_with(1, "ignored", "execution error\xff\n"); });
    activate_target_app(scripts, "Notes");
    scripts.on_run_process(
        [](std::string_view) -> Result<platform::ScriptProcessExit> { return fail("No such file or directory"); });
    activate_target_app(scripts, "Notes");
    EXPECT_EQ(logs.lines(),
        (std::vector {
            paste_line(Level::Warn, "Could not reactivate 'Notes': execution error\uFFFD\n"),
            paste_line(Level::Warn, "osascript activate spawn failed: No such file or directory"),
        }));
}

TEST(PasteText, WritesThePasteboardThenSendsTheKeystroke)
{
    PasteFixture fixture;
    LogCapture logs;
    fixture.paste("äöü");
    EXPECT_EQ(fixture.pasteboard->calls(), (std::vector<std::string> { "open", "clear", "write: äöü" }));
    EXPECT_EQ(fixture.scripts->executed_sources(), (std::vector<std::string> { KEYSTROKE }));
    EXPECT_EQ(logs.lines(),
        (std::vector {
            paste_line(Level::Info, "Copied 3 chars to clipboard"),
            paste_line(Level::Info, "✅ Paste keystroke posted via NSAppleScript (in-process)"),
            hotkey_line(Level::Info, "✅ Paste complete"),
        }));
    EXPECT_TRUE(fixture.app.events().empty());

    logs.clear();
    fixture.paste("");
    EXPECT_EQ(fixture.pasteboard->contents(), "");
    EXPECT_EQ(logs.messages().front(), "Copied 0 chars to clipboard");
    EXPECT_EQ(fixture.scripts->executed_sources().size(), 2u);
}

TEST(PasteText, ClipboardFailuresReportPasteErrorAndSkipTheKeystroke)
{
    struct Case {
        bool fail_open;
        char const* message;
    };
    for (auto c :
        { Case { true, "Failed to open system clipboard" }, Case { false, "Failed to write to clipboard" } }) {
        PasteFixture fixture;
        fixture.pasteboard->fail_open(c.fail_open);
        fixture.pasteboard->fail_write(!c.fail_open);
        LogCapture logs;
        fixture.paste("hello");
        EXPECT_EQ(logs.lines(),
            (std::vector { hotkey_line(Level::Error, std::string("Clipboard write failed: ") + c.message) }));
        EXPECT_EQ(fixture.app.events(), (std::vector<headless::RecordedEvent> { { "paste-error", c.message } }));
        EXPECT_TRUE(fixture.scripts->calls().empty());
    }
}

TEST(PasteText, KeystrokeFailuresLeaveTheTextAndReportTheFallback)
{
    struct Case {
        char const* name;
        std::function<void(RecordingScriptHost&)> arrange;
        char const* warning;
    };
    Case const cases[] = {
        { "no script object", [](RecordingScriptHost& s) { s.refuse_compile(true); },
            "NSAppleScript init returned null" },
        { "no error information",
            [](RecordingScriptHost& s) {
                s.on_execute([](std::string_view) { return platform::InProcessScriptOutcome {}; });
            },
            "NSAppleScript failed with no error dict (unexpected)" },
        { "full error information",
            [](RecordingScriptHost& s) {
                s.on_execute([](std::string_view) {
                    return RecordingScriptHost::script_error(
                        { -1743, "Not authorized to send Apple events", "Not authorized" });
                });
            },
            "NSAppleScript error -1743: Not authorized to send Apple events (brief: Not authorized)" },
        { "empty error information",
            [](RecordingScriptHost& s) {
                s.on_execute([](std::string_view) { return RecordingScriptHost::script_error({}); });
            },
            "NSAppleScript error 0: <no message> (brief: <no brief>)" },
    };
    for (auto const& c : cases) {
        PasteFixture fixture;
        c.arrange(*fixture.scripts);
        LogCapture logs;
        fixture.paste("hello");
        EXPECT_EQ(fixture.pasteboard->contents(), "hello") << c.name;
        EXPECT_EQ(logs.lines(),
            (std::vector {
                paste_line(Level::Info, "Copied 5 chars to clipboard"),
                paste_line(Level::Warn, c.warning),
                hotkey_line(Level::Warn, "Auto-paste failed — text is in clipboard, user can paste manually"),
            }))
            << c.name;
        EXPECT_EQ(fixture.app.events(), (std::vector<headless::RecordedEvent> { { "paste-fallback", FALLBACK } }))
            << c.name;
    }
}
