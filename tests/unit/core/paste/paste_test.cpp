#include "core/paste/paste.hpp"
#include "core/paste/paste_steps.hpp"
#include "core/services/platform_services.hpp"
#include "headless/headless_app.hpp"
#include "headless/recording_automation.hpp"
#include "headless/recording_pasteboard.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;
using headless::RecordingAutomation;
using headless::RecordingPasteboard;
using platform::DesktopWindow;
using test_support::LogCapture;
using test_support::LogLine;
using Level = log::Level;

namespace {

constexpr char const* FALLBACK = "Text is in your clipboard. Press Cmd+V to paste manually.";
constexpr char const* FALLBACK_WARNING = "Auto-paste failed — text is in clipboard, user can paste manually";

DesktopWindow const EDITOR { 0x1400007, "Mousepad", "mousepad" };
DesktopWindow const XTERM { 0x2200003, "XTerm", "xterm" };

struct PasteFixture {
    headless::HeadlessApp app { { .workers = 4 } };
    std::shared_ptr<RecordingAutomation> automation = std::make_shared<RecordingAutomation>();
    std::shared_ptr<RecordingPasteboard> pasteboard = std::make_shared<RecordingPasteboard>();
    PlatformServices services { .credentials = nullptr, .automation = automation, .pasteboard = pasteboard };

    void paste(std::string text, std::optional<DesktopWindow> target = EDITOR)
    {
        app.run_on_main_thread([this, text = std::move(text), target]() mutable {
            paste_text(app, services, std::move(text), std::move(target));
        });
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

TEST(ActivateTargetApp, BringsBackExactlyTheWindowAndLogsItsName)
{
    RecordingAutomation automation;
    LogCapture logs;
    activate_target_app(automation, { 7, R"(My "Quoted" App\Beta)", "" });
    automation.on_activate([](DesktopWindow const&) -> Result<void> { return fail("The window of Notes was closed"); });
    activate_target_app(automation, { 8, "Notes", "" });
    EXPECT_EQ(automation.calls(),
        (std::vector<std::string> { R"(activate: My "Quoted" App\Beta #7)", "activate: Notes #8" }));
    EXPECT_EQ(logs.lines(),
        (std::vector {
            paste_line(Level::Info, R"(🎯 Reactivated target app: My "Quoted" App\Beta)"),
            paste_line(Level::Warn, "Could not reactivate 'Notes': The window of Notes was closed"),
        }));
}

TEST(PasteText, WritesThePasteboardThenSendsTheKeystrokeToTheTarget)
{
    PasteFixture fixture;
    LogCapture logs;
    fixture.paste("äöü");
    EXPECT_EQ(fixture.pasteboard->calls(), (std::vector<std::string> { "open", "clear", "write: äöü" }));
    EXPECT_EQ(fixture.automation->calls(), (std::vector<std::string> { "paste: Ctrl+V to Mousepad #20971527" }));
    EXPECT_EQ(logs.lines(),
        (std::vector {
            paste_line(Level::Info, "Copied 3 chars to clipboard"),
            paste_line(Level::Info, "Pasting with Ctrl+V into Mousepad"),
            paste_line(Level::Info, "✅ Paste keystroke posted via NSAppleScript (in-process)"),
            hotkey_line(Level::Info, "✅ Paste complete"),
        }));
    EXPECT_TRUE(fixture.app.events().empty());

    // No remembered window: the keystroke goes to the focused one; an empty text is written too.
    logs.clear();
    fixture.paste("", std::nullopt);
    EXPECT_EQ(fixture.pasteboard->contents(), "");
    EXPECT_EQ(logs.messages().front(), "Copied 0 chars to clipboard");
    EXPECT_EQ(fixture.automation->calls().back(), "paste: Ctrl+V to the focused window");
}

TEST(PasteText, AnXtermGetsThePrimarySelectionAndShiftInsert)
{
    PasteFixture fixture;
    fixture.paste("ls -la", XTERM);
    EXPECT_EQ(fixture.pasteboard->calls(),
        (std::vector<std::string> { "open", "clear", "write: ls -la", "primary: ls -la" }));
    EXPECT_EQ(fixture.automation->calls(), (std::vector<std::string> { "paste: Shift+Insert to XTerm #35651587" }));

    // Without the primary selection Shift+Insert would paste older text: nothing is sent.
    fixture.pasteboard->fail_primary(true);
    LogCapture logs;
    fixture.paste("pwd", XTERM);
    EXPECT_EQ(fixture.automation->calls().size(), 1u);
    EXPECT_EQ(fixture.pasteboard->contents(), "pwd");
    EXPECT_EQ(logs.lines().back(), hotkey_line(Level::Warn, FALLBACK_WARNING));
    EXPECT_EQ(fixture.app.events(),
        (std::vector<headless::RecordedEvent> {
            { .name = "paste-fallback", .payload = FALLBACK, .kind = "clipboard-only" } }));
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
        EXPECT_EQ(fixture.app.events(),
            (std::vector<headless::RecordedEvent> {
                { .name = "paste-error", .payload = c.message, .kind = "paste-failed" } }));
        EXPECT_TRUE(fixture.automation->calls().empty());
    }
}

// The clipboard's own reason stays in the error's chain under the message the page reads.
TEST(PasteText, AClipboardThatRefusesTheTextGivesItsReasonAsTheCause)
{
    RecordingPasteboard pasteboard;
    pasteboard.fail_write(true);
    auto written = paste::write_to_pasteboard(&pasteboard, "hello");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().chain(), "Failed to write to clipboard: The test refuses the write");
}

// "Paste complete" is said only when the keystroke went to the remembered window.
TEST(PasteText, AKeystrokeThatWasNotSentLeavesTheTextAndReportsTheFallback)
{
    PasteFixture fixture;
    fixture.automation->on_paste([](std::optional<DesktopWindow> const&, platform::PasteKeystroke) -> Result<void> {
        return fail("The window of Mousepad is no longer in front");
    });
    LogCapture logs;
    fixture.paste("hello");
    EXPECT_EQ(fixture.pasteboard->contents(), "hello");
    EXPECT_EQ(logs.lines(),
        (std::vector {
            paste_line(Level::Info, "Copied 5 chars to clipboard"),
            paste_line(Level::Info, "Pasting with Ctrl+V into Mousepad"),
            paste_line(Level::Warn, "The window of Mousepad is no longer in front"),
            hotkey_line(Level::Warn, FALLBACK_WARNING),
        }));
    EXPECT_EQ(fixture.app.events(),
        (std::vector<headless::RecordedEvent> {
            { .name = "paste-fallback", .payload = FALLBACK, .kind = "clipboard-only" } }));
    EXPECT_FALSE(logs.mentions("Paste complete"));
}
