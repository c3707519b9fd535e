#include "base/runtime/runtime.hpp"
#include "core/readiness/readiness.hpp"
#include "support/fake_audio_input.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

using namespace tessaryn;
using platform::FacilityReport;
using platform::Readiness;

namespace {

platform::FacilityProbe answer(Readiness state, std::string detail, std::string fix = {})
{
    return [=] { return FacilityReport { state, detail, fix }; };
}

// A probe that does not answer until the test lets it (a sound server that hangs).
struct HangingProbe {
    std::shared_ptr<std::promise<void>> release { std::make_shared<std::promise<void>>() };
    std::shared_future<void> released { release->get_future().share() };
    std::shared_ptr<std::atomic<int>> calls { std::make_shared<std::atomic<int>>(0) };

    platform::FacilityProbe probe() const
    {
        return [released = released, calls = calls] {
            ++*calls;
            released.wait();
            return FacilityReport { Readiness::Ready, "late", "" };
        };
    }
};

constexpr std::chrono::milliseconds SHORT_LIMIT { 50 };

}

TEST(Readiness, OneRowPerFacilityInOrderWithWhatEachProbeFound)
{
    Runtime runtime(2);
    HangingProbe sound;
    struct Case {
        char const* name;
        std::vector<FacilityCheck> checks;
        std::vector<std::pair<std::string, std::string>> states; // facility, state
    };
    std::vector<Case> cases {
        { "a full X11 desktop",
            { { "microphone", answer(Readiness::Ready, "Records from USB Mic.") },
                { "hotkey", answer(Readiness::Ready, "X11 key monitor.") },
                { "paste", answer(Readiness::Ready, "XTest.") },
                { "tray", answer(Readiness::Ready, "StatusNotifierItem.") },
                { "secrets", answer(Readiness::Ready, "Keyring.") } },
            { { "microphone", "ready" }, { "hotkey", "ready" }, { "paste", "ready" }, { "tray", "ready" },
                { "secrets", "ready" } } },
        { "no sound server, no tray watcher, no Secret Service",
            { { "microphone", answer(Readiness::Missing, "No input device.", "Start the sound server.") },
                { "hotkey", answer(Readiness::Ready, "X11 key monitor.") },
                { "paste", answer(Readiness::Ready, "XTest.") },
                { "tray", answer(Readiness::Missing, "No tray.", "Closing the window quits.") },
                { "secrets", answer(Readiness::Limited, "A private file.", "Start a keyring.") } },
            { { "microphone", "missing" }, { "hotkey", "ready" }, { "paste", "ready" }, { "tray", "missing" },
                { "secrets", "limited" } } },
        { "a hanging sound server, a throwing probe and facilities this build cannot check",
            { { "microphone", sound.probe() },
                { "paste", []() -> FacilityReport { throw std::runtime_error("display gone"); } } },
            { { "microphone", "missing" }, { "hotkey", "missing" }, { "paste", "missing" }, { "tray", "missing" },
                { "secrets", "missing" } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadinessChecker checker(c.checks);
        auto rows = checker.check(runtime, SHORT_LIMIT);
        std::vector<std::pair<std::string, std::string>> states;
        for (auto const& row : rows)
            states.emplace_back(row.facility, readiness_state_name(row.report.state));
        EXPECT_EQ(states, c.states);
        for (auto const& row : rows) {
            EXPECT_FALSE(row.title.empty());
            EXPECT_FALSE(row.report.detail.empty()) << row.facility;
        }
    }
    sound.release->set_value();
}

TEST(Readiness, AHangingProbeReadsMissingAndIsNotStartedAgainUntilItAnswers)
{
    Runtime runtime(2);
    HangingProbe sound;
    ReadinessChecker checker({ { "microphone", sound.probe() } });

    for (int asked = 0; asked < 3; ++asked) {
        auto rows = checker.check(runtime, SHORT_LIMIT);
        EXPECT_EQ(rows.front().report.state, Readiness::Missing);
        EXPECT_EQ(rows.front().report.detail, "No answer from the system within 2 s.");
        EXPECT_NE(rows.front().report.fix.find("sound server"), std::string::npos);
    }
    EXPECT_EQ(sound.calls->load(), 1);

    sound.release->set_value();
    auto rows = checker.check(runtime, std::chrono::seconds(30));
    EXPECT_EQ(rows.front().report.state, Readiness::Ready);
    EXPECT_EQ(rows.front().report.detail, "late");
}

TEST(Readiness, RowsAsThePageReadsThemWithNoFixForAReadyFacility)
{
    std::vector<ReadinessRow> rows { { "microphone", "Microphone", { Readiness::Ready, "Records from X.", "stale" } },
        { "tray", "Tray icon", { Readiness::Missing, "No tray.", "Closing the window quits." } } };
    EXPECT_EQ(readiness_rows_json(rows).dump(),
        R"([{"facility":"microphone","title":"Microphone","state":"ready","detail":"Records from X.","fix":""},)"
        R"({"facility":"tray","title":"Tray icon","state":"missing","detail":"No tray.","fix":"Closing the window quits."}])");
}

TEST(Readiness, TheMicrophoneNamesTheDefaultInputOrSaysWhyThereIsNone)
{
    using Failure = test_support::FakeAudioInput::Failure;
    struct Case {
        Failure failure;
        Readiness state;
        std::string detail;
    };
    for (auto const& c : std::vector<Case> {
             { Failure::None, Readiness::Ready, "Records from Fake Microphone." },
             { Failure::NoDevice, Readiness::Missing, "No input device: device said no" },
             { Failure::Config, Readiness::Limited, "Fake Microphone cannot be read: device said no" },
         }) {
        auto audio = std::make_shared<test_support::FakeAudioInput>();
        audio->failure = c.failure;
        auto report = microphone_probe(audio)();
        EXPECT_EQ(report.state, c.state) << c.detail;
        EXPECT_EQ(report.detail, c.detail);
    }
    EXPECT_EQ(microphone_probe(nullptr)().state, Readiness::Missing);
}
