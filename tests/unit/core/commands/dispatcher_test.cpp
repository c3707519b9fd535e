#include "app/command_table.hpp"
#include "core/commands/dispatcher.hpp"
#include "core/state/state.hpp"
#include "support/headless_core.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tessaryn {
namespace {

    using test_support::HeadlessCore;

    constexpr std::string_view CORE_COMMANDS[] = {
        "get_settings",
        "save_settings",
        "get_current_mode",
        "set_current_mode",
        "get_hotkey",
        "get_recording_state",
        "get_has_onboarded",
        "complete_onboarding",
        "get_use_local_whisper",
        "set_use_local_whisper",
        "get_install_location_status",
        "reveal_app_in_finder",
        "open_accessibility_settings",
        "open_anthropic_keys_page",
    };

    TEST(Dispatcher, MatchesExactNamesOnly)
    {
        CommandTable table = app::build_command_table();
        for (auto name : CORE_COMMANDS)
            EXPECT_NE(table.find(name), nullptr) << name;
        headless::HeadlessApp app { { .workers = 1 } };
        bool replied = false;
        auto reply = [&](CommandResponse) { replied = true; };
        for (std::string_view name : { "Get_Settings", "GET_SETTINGS", "get_settings ", "", "nope" })
            EXPECT_FALSE(invoke_handler(table, app, name, nlohmann::json::object(), reply)) << name;
        EXPECT_FALSE(replied);
        EXPECT_EQ(command_not_found("nope"), "Command nope not found");
    }

    TEST(Dispatcher, RepliesWithTheValueOrTheOutermostMessageOnly)
    {
        CommandTable table;
        // A body written against plain nlohmann::json still fits the table.
        ASSERT_TRUE(table.add(
            "plain", CommandKind::Sync, [](shell::AppHandle&, nlohmann::json const& args) -> Result<nlohmann::json> {
                return nlohmann::json { { "echo", args.at("x") } };
            }));
        ASSERT_TRUE(table.add(
            "failing", CommandKind::Sync, [](shell::AppHandle&, nlohmann::json const&) -> Result<CommandValue> {
                return fail("Failed to write config", Error("disk full"));
            }));
        ASSERT_TRUE(table.add("throwing", CommandKind::Sync,
            [](shell::AppHandle&, nlohmann::json const& args) -> Result<CommandValue> { return args.at("missing"); }));
        EXPECT_FALSE(table.add("plain", CommandKind::Sync, {}));

        headless::HeadlessApp app { { .workers = 1 } };
        std::vector<CommandResponse> replies;
        auto reply = [&](CommandResponse response) { replies.push_back(std::move(response)); };
        EXPECT_TRUE(invoke_handler(table, app, "plain", { { "x", 1 } }, reply));
        EXPECT_TRUE(invoke_handler(table, app, "failing", nlohmann::json::object(), reply));
        EXPECT_TRUE(invoke_handler(table, app, "throwing", nlohmann::json::object(), reply));
        ASSERT_EQ(replies.size(), 3u) << "synchronous commands reply before the dispatcher returns";
        EXPECT_EQ(replies[0]->dump(), R"({"echo":1})");
        EXPECT_EQ(replies[1].error(), "Failed to write config");
        EXPECT_FALSE(replies[2].has_value());
    }

    TEST(Dispatcher, AsynchronousCommandsReplyFromARuntimeTask)
    {
        CommandTable table;
        std::promise<void> release;
        auto released = release.get_future().share();
        ASSERT_TRUE(table.add(
            "slow", CommandKind::Async, [released](shell::AppHandle&, nlohmann::json const&) -> Result<CommandValue> {
                released.wait();
                return std::hash<std::thread::id> {}(std::this_thread::get_id());
            }));
        headless::HeadlessApp app { { .workers = 2 } };
        std::promise<CommandResponse> replied;
        auto reply = replied.get_future();
        ASSERT_TRUE(invoke_handler(table, app, "slow", nlohmann::json::object(),
            [&](CommandResponse response) { replied.set_value(std::move(response)); }));
        EXPECT_EQ(reply.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
            << "the dispatcher does not wait";
        release.set_value();
        auto response = reply.get();
        ASSERT_TRUE(response);
        EXPECT_NE(response->get<size_t>(), std::hash<std::thread::id> {}(std::this_thread::get_id()));
    }

    TEST(Dispatcher, ArgumentErrorsNameTheArgumentTheCommandAndTheReason)
    {
        struct Case {
            char const* command;
            nlohmann::json args;
            char const* error;
        };
        Case const cases[] {
            { "set_current_mode", nlohmann::json::object(),
                "invalid args `modeId` for command `set_current_mode`: command set_current_mode missing required key "
                "modeId" },
            { "set_current_mode", { { "modeId", nullptr } },
                "invalid args `modeId` for command `set_current_mode`: invalid type: null, expected a string" },
            { "set_current_mode", { { "modeId", 3 } },
                "invalid args `modeId` for command `set_current_mode`: invalid type: integer `3`, expected a string" },
            { "save_settings", { { "openaiApiKey", 5 } },
                "invalid args `openaiApiKey` for command `save_settings`: invalid type: integer `5`, expected a "
                "string" },
            { "save_settings", { { "anthropicApiKey", true }, { "defaultMode", 1 } },
                "invalid args `anthropicApiKey` for command `save_settings`: invalid type: boolean `true`, expected a "
                "string" },
            { "set_use_local_whisper", nlohmann::json::object(),
                "invalid args `enabled` for command `set_use_local_whisper`: command set_use_local_whisper missing "
                "required key enabled" },
            { "set_use_local_whisper", { { "enabled", "yes" } },
                "invalid args `enabled` for command `set_use_local_whisper`: invalid type: string \"yes\", expected a "
                "boolean" },
        };
        for (auto const& test_case : cases) {
            test_support::TempSettingsHome home;
            HeadlessCore core;
            auto reply = core.invoke(test_case.command, test_case.args);
            ASSERT_TRUE(reply) << test_case.command;
            ASSERT_FALSE(*reply) << test_case.command;
            EXPECT_EQ(reply->error(), test_case.error);
            EXPECT_FALSE(home.read_config()) << "nothing is written";
            EXPECT_EQ(read_current_mode(*core.state->current_mode), "clean-text");
            EXPECT_TRUE(core.app.events().empty());
        }
    }

}
}
