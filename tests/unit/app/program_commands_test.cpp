#include "app/startup.hpp"
#include "headless/headless_app.hpp"
#include "support/inline_app.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace tessaryn::app {
namespace {

    // The program's dispatcher hands a command's result to the page bridge as built, so
    // an object keeps the member order the page is promised.
    TEST(ProgramCommands, ResultsReachTheBridgeWithTheirMembersInOrder)
    {
        test_support::TempSettingsHome home;
        headless::HeadlessApp app { test_support::EMPTY_INLINE_APP };
        auto dispatcher = program_command_dispatcher();
        std::optional<Result<nlohmann::ordered_json>> answer;
        bool handled = dispatcher(app, { .command = "get_whisper_model_status", .window_label = "main", .args = {} },
            [&](Result<nlohmann::ordered_json> reply) { answer = std::move(reply); });
        ASSERT_TRUE(handled);
        ASSERT_TRUE(answer && *answer) << (answer ? answer->error().message() : "no answer");
        std::vector<std::string> keys;
        for (auto const& [key, value] : (*answer)->items())
            keys.push_back(key);
        EXPECT_EQ(
            keys, (std::vector<std::string> { "installed", "path", "size_bytes", "display_name", "expected_bytes" }));
    }

}
}
