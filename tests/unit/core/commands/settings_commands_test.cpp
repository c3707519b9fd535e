#include "core/commands/api_key_preview.hpp"
#include "core/commands/install_location.hpp"
#include "core/settings/settings_store.hpp"
#include "core/state/state.hpp"
#include "support/headless_core.hpp"
#include "support/log_capture.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace tessaryn {
namespace {

    using test_support::HeadlessCore;
    using test_support::LogCapture;
    using test_support::TempSettingsHome;

    CommandValue value_of(std::optional<CommandResponse> const& reply)
    {
        EXPECT_TRUE(reply) << "not handled";
        if (!reply)
            return {};
        EXPECT_TRUE(*reply) << reply->error();
        return *reply ? **reply : CommandValue {};
    }

    std::string error_of(std::optional<CommandResponse> const& reply)
    {
        EXPECT_TRUE(reply && !*reply);
        return reply && !*reply ? reply->error() : std::string();
    }

    TEST(ApiKeyPreview, MasksByByteCount)
    {
        std::pair<std::string_view, std::string_view> const cases[] {
            { "", "" },
            { "abcde", "•••••" },
            { "abcdef", "••••••" },
            { "12345678", "••••••••" },
            { "123456789", "1234567...6789" },
            { "sk-test-abcdef123456", "sk-test...3456" },
            { "sk-proj-1234", "sk-proj...1234" },
            // A cut inside a character drops that character: "é" holds bytes 6-7.
            { "abcdeféxyz⌘", "abcdef...z⌘" },
            { "abcdefghi⌘xy", "abcdefg...xy" },
            { "abcdefghé12⌘", "abcdefg...2⌘" },
        };
        for (auto const& [key, preview] : cases)
            EXPECT_EQ(api_key_preview(key), preview) << key;
        EXPECT_EQ(api_key_preview("sk-proj-1234").size(), 14u);
    }

    TEST(SettingsCommands, GetSettingsShowsPreviewsFlagsAndTheDefaultMode)
    {
        TempSettingsHome home;
        HeadlessCore core;
        EXPECT_EQ(value_of(core.invoke("get_settings")).dump(),
            R"({"openai_api_key_set":false,"openai_api_key_preview":"","anthropic_api_key_set":false,"anthropic_api_key_preview":"","default_mode":"clean-text","openai_api_key_keyring":"","anthropic_api_key_keyring":""})");

        core.credentials->put("openai_api_key", "sk-abc-12345");
        setenv("ANTHROPIC_API_KEY", "secret", 1);
        auto view = value_of(core.invoke("get_settings"));
        EXPECT_EQ(view["openai_api_key_preview"], "sk-abc-...2345");
        EXPECT_EQ(view["anthropic_api_key_set"], true);
        EXPECT_EQ(view["anthropic_api_key_preview"], "••••••");
        EXPECT_FALSE(home.read_config()) << "reading writes nothing";

        // A key in a locked keyring is shown as stored, not as missing; a silent keyring says so.
        core.credentials->locked = true;
        view = value_of(core.invoke("get_settings"));
        EXPECT_EQ(view["openai_api_key_set"], true);
        EXPECT_EQ(view["openai_api_key_preview"], "");
        EXPECT_EQ(view["openai_api_key_keyring"], "locked");
        EXPECT_EQ(view["anthropic_api_key_keyring"], "") << "the environment's key stands in";
        core.credentials->locked = false;
        core.credentials->read_problem = platform::CredentialProblem::NoAnswer;
        view = value_of(core.invoke("get_settings"));
        EXPECT_EQ(view["openai_api_key_set"], false);
        EXPECT_EQ(view["openai_api_key_keyring"], "no_answer");
    }

    TEST(SettingsCommands, SaveSettingsKeepsKeysOutOfTheFile)
    {
        TempSettingsHome home;
        HeadlessCore core;
        EXPECT_TRUE(value_of(core.invoke("save_settings",
                                 { { "openaiApiKey", "sk-test-abcdef123456" }, { "anthropicApiKey", nullptr } }))
                        .is_null());
        auto stored = Config::deserialize(*home.read_config());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->openai_api_key, "");
        EXPECT_EQ(stored->default_mode, "clean-text") << "the record starts from load_settings";
        EXPECT_EQ(core.credentials->entry("openai_api_key"), "sk-test-abcdef123456");
        EXPECT_EQ(value_of(core.invoke("get_settings"))["openai_api_key_preview"], "sk-test...3456");
    }

    TEST(SettingsCommands, SaveSettingsWithAnEmptyModeStillStoresTheEnvironmentKey)
    {
        TempSettingsHome home;
        HeadlessCore core;
        setenv("ANTHROPIC_API_KEY", "ak-from-env", 1);
        ASSERT_TRUE(home.read_config() == std::nullopt);
        value_of(core.invoke("save_settings", { { "defaultMode", "" } }));
        EXPECT_EQ(core.credentials->entry("anthropic_api_key"), "ak-from-env");
        EXPECT_EQ(Config::deserialize(*home.read_config())->default_mode, "clean-text");
    }

    // A key an older program left in config.json, which the locked keyring cannot take yet,
    // is the stored key: SAVE neither drops it nor puts the environment's key over it.
    TEST(SettingsCommands, SaveSettingsKeepsAKeyStillInTheFileOverTheEnvironment)
    {
        TempSettingsHome home;
        HeadlessCore core;
        home.write_config(R"({"openai_api_key": "sk-in-file", "anthropic_api_key": "", "default_mode": ""})");
        core.credentials->locked = true;
        setenv("OPENAI_API_KEY", "sk-from-env", 1);
        EXPECT_TRUE(value_of(core.invoke("save_settings", { { "defaultMode", "raw" } })).is_null());
        auto stored = Config::deserialize(*home.read_config());
        EXPECT_EQ(stored->openai_api_key, "sk-in-file");
        EXPECT_EQ(stored->default_mode, "raw");
        EXPECT_FALSE(core.credentials->entry("openai_api_key"));
    }

    TEST(SettingsCommands, SetCurrentModeStoresSetsAndBroadcastsAnyId)
    {
        TempSettingsHome home;
        HeadlessCore core;
        std::vector<std::string> heard;
        core.app.listen(
            "mode-changed", [&](std::string const& payload, std::string const&) { heard.push_back(payload); });
        LogCapture capture;
        EXPECT_TRUE(value_of(core.invoke("set_current_mode", { { "modeId", "not-a-mode" } })).is_null());
        EXPECT_EQ(read_current_mode(*core.state->current_mode), "not-a-mode");
        EXPECT_EQ(value_of(core.invoke("get_current_mode")), "not-a-mode");
        EXPECT_EQ(Config::deserialize(*home.read_config())->default_mode, "not-a-mode");
        EXPECT_EQ(heard, (std::vector<std::string> { "\"not-a-mode\"" }));
        EXPECT_EQ(capture.messages(), (std::vector<std::string> { "Mode changed to: not-a-mode" }));
    }

    TEST(SettingsCommands, SetCurrentModeGoesOnWhenTheModeCannotBeStored)
    {
        TempSettingsHome home;
        HeadlessCore core;
        std::ofstream(home.root() / "tessaryn") << "not a folder";
        LogCapture capture;
        EXPECT_TRUE(value_of(core.invoke("set_current_mode", { { "modeId", "email-draft" } })).is_null());
        EXPECT_EQ(read_current_mode(*core.state->current_mode), "email-draft");
        EXPECT_EQ(core.app.events().size(), 1u);
        EXPECT_EQ(capture.messages(),
            (std::vector<std::string> { "Mode changed to: email-draft",
                "Failed to persist mode to config: Failed to create config directory" }));
    }

    TEST(SettingsCommands, WritersAnswerTheirOutermostMessage)
    {
        TempSettingsHome home;
        HeadlessCore core;
        std::ofstream(home.root() / "tessaryn") << "not a folder";
        for (auto const& [command, args] : std::vector<std::pair<char const*, nlohmann::json>> {
                 { "save_settings", nlohmann::json::object() },
                 { "complete_onboarding", nlohmann::json::object() },
                 { "set_use_local_whisper", { { "enabled", true } } },
             })
            EXPECT_EQ(error_of(core.invoke(command, args)), "Failed to create config directory") << command;
        EXPECT_EQ(value_of(core.invoke("get_has_onboarded")), false);
        EXPECT_EQ(value_of(core.invoke("get_settings"))["default_mode"], "clean-text");

        std::filesystem::remove(home.root() / "tessaryn");
        core.credentials->write_problem = platform::CredentialProblem::Failed;
        // A token an older version left in the file cannot be moved: writers that change
        // no secret keep it where it is and succeed.
        home.write_config(R"({"openai_api_key": "", "anthropic_api_key": "", "default_mode": "",
            "mc_access_token": "token"})");
        EXPECT_TRUE(value_of(core.invoke("complete_onboarding")).is_null());
        EXPECT_TRUE(value_of(core.invoke("set_use_local_whisper", { { "enabled", false } })).is_null());
        EXPECT_EQ(Config::deserialize(*home.read_config())->mc_access_token, "token");
        EXPECT_EQ(error_of(core.invoke("save_settings", { { "openaiApiKey", "sk-new" } })), "Failed to write config");
        core.credentials->write_problem = platform::CredentialProblem::NoAnswer;
        EXPECT_EQ(error_of(core.invoke("save_settings", { { "openaiApiKey", "sk-new" } })),
            "Failed to write config: the keyring did not answer");
    }

    TEST(SettingsCommands, GettersReadTheStoredRecord)
    {
        TempSettingsHome home;
        HeadlessCore core;
        EXPECT_EQ(value_of(core.invoke("get_hotkey")).dump(), R"({"kind":"bare_modifier","key":"right_option"})");
        EXPECT_EQ(value_of(core.invoke("get_has_onboarded")), false);
        EXPECT_EQ(value_of(core.invoke("get_use_local_whisper")), false);

        home.write_config(R"({"openai_api_key": "", "anthropic_api_key": "", "default_mode": "",
        "hotkey": {"key": "SPACE", "modifiers": ["ctrl", "shift"], "kind": "combo"}})");
        EXPECT_EQ(value_of(core.invoke("get_hotkey")).dump(),
            R"({"kind":"combo","modifiers":["ctrl","shift"],"key":"SPACE"})");
        value_of(core.invoke("complete_onboarding"));
        value_of(core.invoke("set_use_local_whisper", { { "enabled", true } }));
        EXPECT_EQ(value_of(core.invoke("get_has_onboarded")), true);
        EXPECT_EQ(value_of(core.invoke("get_use_local_whisper")), true);
        EXPECT_EQ(value_of(core.invoke("get_hotkey"))["kind"], "combo") << "other fields survive each write";
    }

    TEST(SettingsCommands, RecordingStateIsTheAtomicFlag)
    {
        HeadlessCore core;
        EXPECT_EQ(value_of(core.invoke("get_recording_state")), false);
        core.state->is_recording->store(true);
        EXPECT_EQ(value_of(core.invoke("get_recording_state")), true);
    }

    TEST(InstallLocation, IsASubstringTestOnTheExecutablePath)
    {
        std::pair<std::string, bool> const cases[] {
            { "/Applications/Tessaryn.app/Contents/MacOS/tessaryn", true },
            { "/home/ann/Applications/Tessaryn/tessaryn", true },
            { "/home/ann/applications/tessaryn", false },
            { "/opt/Applications", false },
            { "", false },
        };
        for (auto const& [path, installed] : cases) {
            auto status = install_location_status(path);
            EXPECT_EQ(status.properly_installed, installed) << path;
            EXPECT_EQ(status.current_path, path);
        }
        EXPECT_EQ(install_location_status("/Applications/\xff/x").current_path, "/Applications/\xEF\xBF\xBD/x");

        HeadlessCore core;
        auto value = value_of(core.invoke("get_install_location_status"));
        EXPECT_EQ(value.dump().find(R"({"properly_installed":)"), 0u);
        EXPECT_EQ(value["current_path"], current_executable_path()->string());
    }

    TEST(OpenCommands, RevealTheNearestBundleOrTheExecutableAndReportStartFailures)
    {
        std::pair<std::filesystem::path, std::filesystem::path> const cases[] {
            { "/Applications/Tessaryn.app/Contents/MacOS/tessaryn", "/Applications/Tessaryn.app" },
            { "/x/Outer.app/Inner.app/bin/tessaryn", "/x/Outer.app/Inner.app" },
            { "/home/ann/Applications/Tessaryn/tessaryn", "/home/ann/Applications/Tessaryn/tessaryn" },
            { "/x/tessaryn.app", "/x/tessaryn.app" },
            { "/x/.app/tessaryn", "/x/.app/tessaryn" },
            { "/x/Tessaryn.APP/tessaryn", "/x/Tessaryn.APP/tessaryn" },
        };
        for (auto const& [executable, target] : cases)
            EXPECT_EQ(reveal_target(executable), target) << executable;

        HeadlessCore core;
        value_of(core.invoke("reveal_app_in_finder"));
        value_of(core.invoke("open_accessibility_settings"));
        value_of(core.invoke("open_anthropic_keys_page"));
        EXPECT_EQ(core.opener->calls(),
            (std::vector<std::string> { "reveal " + current_executable_path()->string(), "open_accessibility_settings",
                "open_url https://console.anthropic.com/settings/keys" }));
        core.opener->failure = "No such file or directory (os error 2)";
        EXPECT_EQ(error_of(core.invoke("open_anthropic_keys_page")), "No such file or directory (os error 2)");
    }

    TEST(Secrets, NeverReachALogLine)
    {
        constexpr std::string_view KEY = "sk-RECOGNISABLE-0123456789";
        TempSettingsHome home;
        HeadlessCore core;
        LogCapture capture;
        setenv("OPENAI_API_KEY", std::string(KEY).c_str(), 1);
        core.invoke("get_settings");
        core.invoke("save_settings", { { "anthropicApiKey", KEY } });
        core.invoke("set_current_mode", { { "modeId", "clean-text" } });
        core.invoke("save_settings", { { "openaiApiKey", 42 } });
        core.credentials->write_problem = platform::CredentialProblem::UnlockCancelled;
        core.invoke("save_settings", { { "openaiApiKey", KEY } });
        core.invoke("set_current_mode", { { "modeId", "raw" } });
        core.invoke("complete_onboarding");
        EXPECT_FALSE(capture.lines().empty());
        EXPECT_FALSE(capture.mentions("RECOGNISABLE"));
        for (auto const& line : capture.lines())
            EXPECT_EQ(line.target, "tessaryn_lib");
        EXPECT_EQ(home.read_config()->find("RECOGNISABLE"), std::string::npos);
    }

}
}
